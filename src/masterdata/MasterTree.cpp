#include "masterdata/MasterTree.h"

#include <algorithm>

CodeTree::CodeTree(const QStringList &codes)
{
    // Shorter codes first: a parent is always shorter than its children, so
    // its level is known when they need it.
    QStringList ordered = codes;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
    m_level.reserve(ordered.size());
    for (const QString &code : std::as_const(ordered))
        m_level.insert(code, 1);
    for (const QString &code : std::as_const(ordered)) {
        for (qsizetype length = code.size() - 1; length > 0; --length) {
            const QString prefix = code.left(length);
            const auto parent = m_level.constFind(prefix);
            if (parent == m_level.cend())
                continue;
            m_parent.insert(code, prefix);
            m_level[code] = parent.value() + 1;
            if (!m_withChildren.contains(prefix))
                m_withChildren.insert(prefix, code);
            break;
        }
    }
}
