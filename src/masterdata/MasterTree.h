// The tree that hierarchical codes form: a code's parent is the longest other
// code of the set that begins it, its level (f_jb) one more than its
// parent's, 1 without a parent. The module's lookups list such a tree level
// by level by code prefix, so the stored levels and leaf flags must agree
// with the codes.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class CodeTree {
public:
    explicit CodeTree(const QStringList &codes);

    bool contains(const QString &code) const { return m_level.contains(code); }
    // The parent's code; empty for a code at the top (or not in the tree).
    QString parent(const QString &code) const { return m_parent.value(code); }
    // 1 at the top; 0 for a code not in the tree.
    int level(const QString &code) const { return m_level.value(code); }
    bool hasChildren(const QString &code) const { return m_withChildren.contains(code); }
    // One child of the code (for messages); empty when it has none.
    QString someChild(const QString &code) const { return m_withChildren.value(code); }

private:
    QHash<QString, QString> m_parent;
    QHash<QString, int> m_level;
    QHash<QString, QString> m_withChildren; // code -> one of its children
};
