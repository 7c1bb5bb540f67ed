#include "entry/HeadlessGrid.h"

HeadlessGrid::HeadlessGrid(int columns) : m_columns(columns)
{
    for (int row = 0; row < 3; ++row) // header, one empty data row, footer
        appendRow();
}

bool HeadlessGrid::holds(int col, int row) const
{
    return col >= 0 && col < m_columns && row >= 0 && row < m_rows.size();
}

QString HeadlessGrid::cell(int col, int row) const
{
    return holds(col, row) ? m_rows.at(row).at(col) : QString();
}

void HeadlessGrid::setCell(int col, int row, const QString &text)
{
    // A write below the footer grows the grid rather than being lost.
    while (col >= 0 && col < m_columns && row >= m_rows.size())
        m_rows.append(QStringList(m_columns, QString()));
    if (holds(col, row))
        m_rows[row][col] = text;
}

void HeadlessGrid::removeRow(int row)
{
    if (row > 0 && row < m_rows.size())
        m_rows.removeAt(row);
}

void HeadlessGrid::appendRow()
{
    // Above the footer, once there is one.
    const qsizetype at = m_rows.size() < 2 ? m_rows.size() : m_rows.size() - 1;
    m_rows.insert(at, QStringList(m_columns, QString()));
}

void HeadlessGrid::clearRow(int row)
{
    if (holds(0, row))
        m_rows[row].fill(QString());
}
