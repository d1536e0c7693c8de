#pragma once
// The design the picker windows share: a read-only whole-row grid over a list query,
// an optional category tree at the left, the fuzzy-search box "模糊查询：" with its
// button "查询" (Enter in the box presses it), the choose/add button (also a double
// click on the grid) and the close button. The grid's column layout is restored on
// show and saved on close under a section name when one is given; the list query is
// given the login state's connection on show and closed on close.
//
// A derived window names the controls as its design does (Edit1 = searchEdit() ...),
// opens its first list in loadList() and answers the search, the choice and a tree
// click. The base shows no message.
#include "platform/TForm.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

class DBGridEh;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace db {
class Query;
}

class PickerForm : public TForm {
    Q_OBJECT
public:
    using Params = std::vector<std::pair<QString, QVariant>>;

    struct Options {
        QString caption;
        QString chooseText = QStringLiteral("选  择"); // the choose/add button; empty: none
        QString closeText = QStringLiteral("关  闭");  // the close button; empty: none
        bool search = true;                            // the box "模糊查询：" and "查询"
        bool tree = false;                             // the category tree at the left
        QString treeHint;                              // the tree's hint
        QString firstNode;                             // the tree's first node ("所有库存")
        QString layoutSection;                         // grid layout section; empty: none kept
        bool enterChooses = false;                     // Enter on the grid chooses too
        bool escapeCloses = false;                     // releasing Esc anywhere closes the window
    };

    explicit PickerForm(const Options& options, QWidget* parent = nullptr);

    DBGridEh* grid() const { return m_grid; }
    db::Query* listQuery() const { return m_list; }
    QTreeWidget* tree() const { return m_tree; }                 // nullptr without a tree
    QLineEdit* searchEdit() const { return m_searchEdit; }       // nullptr without search
    QPushButton* searchButton() const { return m_searchButton; } // nullptr without search
    QPushButton* chooseButton() const { return m_chooseButton; } // nullptr without one
    QPushButton* closeButton() const { return m_closeButton; }   // nullptr without one
    const Options& options() const { return m_options; }

    // Show step: restores the grid layout, gives the list query the login state's
    // connection, runs loadList() and fills the tree once (fillTree, when there is one).
    void FormShow() override;
    // Close: runs closing(), saves the grid layout, closes the list query.
    void FormClose() override;

    // The list is open and holds at least one row.
    bool hasRows() const;

protected:
    // Opens the first list (the show step); the connection is set already.
    virtual void loadList() {}
    // "查询" or Enter in the search box.
    virtual void searchClicked() {}
    // The choose button, a double click on the grid, Enter on it with enterChooses.
    virtual void chooseClicked() {}
    // A click on a tree node.
    virtual void treeClicked() {}
    // Runs first when the window closes.
    virtual void closing() {}
    // Fills the tree at the show step; the category tree (fillCategoryTree) unless the
    // picker lists something else there.
    virtual void fillTree() { fillCategoryTree(); }

    // After a choice: closes the picker, then brings the caller forward. Closing first
    // hands the activation back, so the caller does not take it for an activation from
    // another window (which would reserve a new document number).
    void handBack(TForm* caller);

    // Puts a control of the derived window into the bottom bar: after the search
    // controls (before the space), or between the choose and the close button.
    void addToBar(QWidget* w);
    void addBeforeClose(QWidget* w);
    QHBoxLayout* bar() const { return m_bar; }

    // Runs a statement on the list query: close, clear, set sql, bind params, open.
    // A database error leaves the list closed and returns false (no message).
    bool openList(const QString& sql, const Params& params = {});
    // The search box's text trimmed of blanks as a "contains" LIKE pattern.
    QVariant searchPattern() const;
    // "(c1 LIKE :p ESCAPE '\' OR c2 LIKE :p ESCAPE '\' ...)" over program-chosen columns.
    static QString containsCondition(const QStringList& columns, const QString& param);

    // Clears the tree and fills it: the first node, then one top-level node per row of
    // 类别表 with its 类别名, in the table's order. A database error ends the filling.
    void fillCategoryTree();
    // The tree's selected node; nullptr when none is selected.
    QTreeWidgetItem* selectedNode() const;
    // Whether node is the tree's first node ("所有库存", "所有商品").
    bool isFirstNode(const QTreeWidgetItem* node) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Options m_options;
    DBGridEh* m_grid;
    db::Query* m_list;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QHBoxLayout* m_bar;
    int m_stretchIndex = 0; // the bar's space
};
