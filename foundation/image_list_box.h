#pragma once

#include "foundation/form_styler.h"

#include <QListWidget>
#include <QPixmap>

namespace zorvex {

using TKroGetImageIndexEvent = std::function<void(int Index, int& ImageIndex, QObject* Sender)>;

// A multi-select list whose rows show an image before their text. Each row carries a number (its
// object) beside the text; the image of a row is asked through OnGetImageIndex.
class TKroImageListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TKroImageListBox(QWidget* parent = nullptr);

    // The owner keeps the list alive while the box uses it; all images have one size.
    const QList<QPixmap>* ImageList() const { return imageList_; }
    void SetImageList(const QList<QPixmap>* value);

    int AddItem(const QString& text, qint64 object = 0);
    qint64 Object(int index) const;
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int value) { setCurrentRow(value); }
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const { return int(selectedItems().size()); }

    // Draws one row; OnDrawItem, when set, draws instead. Without an image list or an
    // OnGetImageIndex handler the list's own drawing is used.
    void DrawItem(QPainter& painter, int Index, const QRect& Rect, bool Selected);
    bool OwnerDraws() const { return OnDrawItem || (imageList_ && OnGetImageIndex); }

    TKroGetImageIndexEvent OnGetImageIndex;
    std::function<void(QPainter& Canvas, int Index, const QRect& Rect, bool Selected, QObject* Sender)> OnDrawItem;

private:
    const QList<QPixmap>* imageList_ = nullptr;
};

} // namespace zorvex
