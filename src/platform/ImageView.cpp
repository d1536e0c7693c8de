/*
 * Keeps the unscaled image in m_image and derives the label's pixmap from it in refresh(), which
 * the setters call after changing state. Since scaling starts from the original each time,
 * repeated zooming loses no quality. Printing also uses the original, whatever the zoom or
 * stretch.
 */
#include "platform/ImageView.h"

#include "platform/Prompt.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

ImageView::ImageView(QWidget* parent) : QScrollArea(parent), m_label(new QLabel) {
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the label here.
    setWidget(m_label);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

bool ImageView::loadFile(const QString& path, QString* error) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways shows upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    setImage(image);
    return true;
}

void ImageView::setImage(const QImage& image) {
    m_image = image;
    refresh();
}

void ImageView::clear() {
    m_image = QImage();
    refresh();
}

void ImageView::setZoom(int percent) {
    m_zoom = std::max(minZoom, percent);
    refresh();
}

void ImageView::setStretch(bool on) {
    m_stretch = on;
    // The scroll area now sizes the label itself, which is why refresh() resizes it only when not
    // stretched.
    setWidgetResizable(on);
    // A scroll bar would take room from the viewport the image is fitted to.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    refresh();
}

QSize ImageView::shownSize() const {
    if (m_image.isNull())
        return {};
    if (m_stretch)
        return viewport()->size();
    // At least one pixel each way: 1000 x 4 at 10 percent comes to 100 x 0.4, rounds to 100 x 0
    // and is raised to 100 x 1.
    return (QSizeF(m_image.size()) * m_zoom / 100.0).toSize().expandedTo(QSize(1, 1));
}

void ImageView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A zoomed image does not depend on the viewport, so it needs no rescaling.
    if (m_stretch)
        refresh();
}

void ImageView::refresh() {
    if (m_image.isNull()) {
        m_label->clear();
        m_label->resize(0, 0);
        return;
    }
    const QSize size = shownSize();
    m_label->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    if (!m_stretch)
        m_label->resize(size);
}

bool ImageView::printTo(QPrinter& printer) const {
    if (m_image.isNull())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // At the image's own size on paper (by its resolution), shrunk to the page when larger.
    const QRect page = painter.viewport();
    // An inch is 0.0254 m, so 600 dpi is about 23622 dots per metre. An image 1500 pixels wide at
    // 11811 per metre (300 dpi) becomes 3000 dots, or 5 inches.
    const double perMetre = printer.resolution() / 0.0254;
    // An image without a resolution is printed one pixel to one printer dot.
    const double dpmX = m_image.dotsPerMeterX() > 0 ? m_image.dotsPerMeterX() : perMetre;
    const double dpmY = m_image.dotsPerMeterY() > 0 ? m_image.dotsPerMeterY() : perMetre;
    QSize size(int(m_image.width() * perMetre / dpmX), int(m_image.height() * perMetre / dpmY));
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), m_image);
    painter.end();
    return true;
}

void ImageView::printPreview(const QString& what) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, window());
    dialog.setWindowTitle(what);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printTo(*p); });
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized); // the whole toolbar shows
    Prompt::current().exec(dialog, what);
}
