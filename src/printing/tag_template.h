#pragma once

#include <QFrame>
#include <QMap>
#include <QString>
#include <QWidget>

class QLabel;
class QPainter;

// The remembered geometry of one template label.
struct TWHLTF
{
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int fontSize = 0; // points
};

// Scales a container and its shown direct child controls: sizes and places by the factors
// (truncated), font sizes in points by the vertical factor.
void ScaleControls(QWidget *container, double vertical, double horizontal);

// The look of one price tag: a framed box with its labels. It is never shown; the price-tag
// window fills its labels for each tag and renders the frame at the tag's place.
class TSLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TSLabel(QWidget *parent = nullptr);

    QFrame *TagFrame = nullptr; // the tag frame, 187 × 136
    QLabel *lFirm = nullptr;
    QLabel *lCountry = nullptr;
    QLabel *lProducer = nullptr;
    QLabel *lN1 = nullptr;
    QLabel *lProducerN = nullptr;
    QLabel *lNamed = nullptr;
    QLabel *lCena = nullptr;
    QLabel *lPrice = nullptr;

    // The base layout: one entry per shown label of the frame, by label name, and the frame's size.
    void SaveLayout();
    void RestoreLayout();
    const QMap<QString, TWHLTF> &baseLayout() const { return m_layout; }

    // Draws the frame with its labels as they stand now, its top left at at (logical units).
    // Fonts are drawn in logical pixels, so a painter scaled to a printer scales the type too.
    void renderFrame(QPainter *painter, const QPoint &at) const;
    // The label texts of the frame, by label name (what renderFrame draws).
    QMap<QString, QString> texts() const;

private:
    QLabel *addLabel(const QString &name, const QRect &geometry, int pointSize, bool bold, bool italic, bool underline,
                     Qt::Alignment alignment, bool wordWrap, const QColor &background);

    QMap<QString, TWHLTF> m_layout;
    QSize m_frameSize;
};
