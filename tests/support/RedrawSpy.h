#pragma once
// Which cells a grid's model told its view to draw again (dataChanged ranges): a cell
// shown on screen follows its line only when it was among them.
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"

#include <QModelIndex>
#include <utility>
#include <vector>

class RedrawSpy {
public:
    explicit RedrawSpy(DBGridEh& grid) {
        QObject::connect(grid.model(), &QAbstractItemModel::dataChanged, &m_context,
                         [this](const QModelIndex& a, const QModelIndex& b) { m_ranges.emplace_back(a, b); });
    }
    bool covers(int row, int column) const {
        for (const auto& [a, b] : m_ranges)
            if (a.row() <= row && row <= b.row() && a.column() <= column && column <= b.column())
                return true;
        return false;
    }
    void clear() { m_ranges.clear(); }

private:
    QObject m_context;
    std::vector<std::pair<QModelIndex, QModelIndex>> m_ranges;
};
