#pragma once

#include "foundation/form_styler.h"

#include <QComboBox>
#include <QPixmap>
#include <QPointer>

namespace zorvex {

// The dialogs' drop-down list, with a themed border and box colours.
class TKroAdvComboBox : public QComboBox, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvComboBox(QWidget* parent = nullptr);

    TAdvPanelStyler* Styler() const { return styler_; }
    void SetStyler(TAdvPanelStyler* value) { styler_ = value; }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value) { flat_ = value; }
    // Colour of the caption label beside the box.
    QColor LabelFontColor() const { return labelFontColor_; }
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int value) { setCurrentIndex(value); }

    void SetComponentStyle(int AStyle) override;

    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintBorder();

private:
    QPointer<TAdvPanelStyler> styler_;
    TColor borderColor_ = clNone;
    bool flat_ = false;
    QColor labelFontColor_;
};

// A combo box of takeoff styles: each item is "name<TAB>..." and shows the name with the style's
// image at the right, except for "Custom".
class TKroAdvStyleComboBox : public TKroAdvComboBox {
    Q_OBJECT
public:
    explicit TKroAdvStyleComboBox(QWidget* parent = nullptr);

    // Images of the styles; the owner keeps the list alive while the box uses it.
    const QList<QPixmap>* ImageList() const { return imageList_; }
    void SetImageList(const QList<QPixmap>* value);
    int ImageOffset() const { return imageOffset_; }
    void SetImageOffset(int value);

    void SetComponentStyle(int AStyle) override;

    // Draws one item (also the closed box's current item); OnDrawItem, when set, draws instead.
    void DrawItem(QPainter& painter, int Index, const QRect& Rect, bool Selected);
    std::function<void(QPainter& Canvas, int Index, const QRect& Rect, bool Selected, QObject* Sender)> OnDrawItem;

    // The text an item shows: its string up to the first tab.
    static QString ItemCaption(const QString& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QList<QPixmap>* imageList_ = nullptr;
    int imageOffset_ = 0;
};

} // namespace zorvex
