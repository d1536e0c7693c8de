#pragma once
// An image shown in a scrolling view: at a zoom in percent (100 = actual size), or
// stretched to the view's size; with its print preview (the image at its size on paper,
// shrunk to the page when larger).
#include <QImage>
#include <QScrollArea>

class QLabel;
class QPrinter;

class ImageView : public QScrollArea {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    // Loads an image file (format by its content); false with the reader's error text in
    // error, the image shown staying as it was.
    bool loadFile(const QString& path, QString* error = nullptr);
    void setImage(const QImage& image);
    void clear();
    const QImage& image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

    // Percent of the actual size; never below minZoom. Ignored while stretched.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    static constexpr int minZoom = 10;
    // Stretches the image to the view's size instead of zooming it.
    void setStretch(bool on);
    bool stretch() const { return m_stretch; }
    // The size the image is shown at.
    QSize shownSize() const;

    // The print preview of the image; what names the dialog for the prompt.
    void printPreview(const QString& what);
    // Paints the image on printer's page; false when there is none to paint.
    bool printTo(QPrinter& printer) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QLabel* m_label;
    QImage m_image;
    int m_zoom = 100;
    bool m_stretch = false;
};
