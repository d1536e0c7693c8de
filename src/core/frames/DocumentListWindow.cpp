/*
 * Fills the bottom row through ListWindow's helpers; the view button's lambda runs after
 * construction, so it reaches the derived window's FlatButton1Click.
 */
#include "core/frames/DocumentListWindow.h"

#include <QPushButton>

DocumentListWindow::DocumentListWindow(const Design& design, const QString& viewCaption) : ListWindow(design) {
    FlatComboBox4 = searchBox();
    FlatButton8 = searchButton();
    FlatButton6 = loadButton(0);
    FlatButton7 = loadButton(1);
    FlatButton1 = addButton("FlatButton1", viewCaption, [this] { FlatButton1Click(); });
}
