#pragma once
// A row of widgets that goes on in a further row below when the window is too narrow for
// all of them, left to right and top to bottom in the order they were added (a button bar
// that stays whole on a small screen).
#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The widest item: the row may wrap down to one item a line.
    QSize minimumSize() const override;
    // Every item in one line.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect's width (placing them when place is set); returns the
    // height they take.
    int arrange(const QRect& rect, bool place) const;
    int gap() const;
    QList<QLayoutItem*> m_items;
};
