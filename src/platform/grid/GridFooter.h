#pragma once
// The footer row under a grid: one cell per column, drawn at the column's place in
// the header, so a footer follows its column when the column moves, is resized or
// scrolls.
#include <QWidget>

class QTableView;
class GridModel;

class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(QTableView* view, GridModel* model, QWidget* parent = nullptr);

    // Column c's footer cell in this widget's coordinates; empty when the column is hidden.
    QRect cellRect(int c) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int viewportLeft() const;
    QTableView* m_view;
    GridModel* m_model;
};
