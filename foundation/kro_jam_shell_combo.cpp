/*
 * Shows a folder as a combo list of the path from the root down, and can paint a border over the
 * combo. Folder changes go through SetPath, which normalizes the text, rebuilds the items and then
 * emits pathChanged. A delegate indents each row by the depth stored in the item, and paintEvent
 * sets the flag that tells PaintBorder whether it may draw now.
 */
#include "foundation/kro_jam_shell_combo.h"

#include "foundation/draw_primitives.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QStyledItemDelegate>

namespace zorvex {

namespace {

constexpr int kIndentPixels = 10;

// Indents each folder of the list by its depth, so the list reads as a path from the root down.
class FolderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The selection spans the whole row; only the icon and name move in.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
        // Moves the left edge only: depth 3 shifts the content by 30 pixels.
        item.rect.adjust(index.data(TKroJamShellCombo::LevelRole).toInt() * kIndentPixels, 0, 0, 0);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(TKroJamShellCombo::LevelRole).toInt() * kIndentPixels;
        return size;
    }
};

} // namespace

TKroJamShellCombo::TKroJamShellCombo(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new FolderDelegate(this));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    // activated fires for a user's choice, not for setCurrentIndex, so rebuild does not come back
    // here.
    connect(this, &QComboBox::activated, this, [this](int index) { SetPath(itemData(index).toString()); });
    SetPath(QDir::homePath());
}

void TKroJamShellCombo::SetBorderColor(TColor value)
{
    if (value == borderColor_)
        return;
    borderColor_ = value;
    update();
}

void TKroJamShellCombo::SetPath(const QString& value)
{
    const QString path = QDir::cleanPath(QFileInfo(value.isEmpty() ? QDir::rootPath() : value).absoluteFilePath());
    if (path == path_)
        return;
    path_ = path;
    rebuild();
    Q_EMIT pathChanged(path_);
}

void TKroJamShellCombo::rebuild()
{
    QStringList chain;
    // "/home/docs" gives "/", "/home" and "/home/docs". cdUp fails when the parent does not exist,
    // which ends the chain early.
    for (QDir dir(path_);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    const QFileIconProvider icons;
    // Refilling would otherwise send index changes for half-built lists. The earlier state is
    // restored at the end, so a caller's own blocking stays in force.
    const bool blocked = blockSignals(true);
    clear();
    for (qsizetype level = 0; level < chain.size(); ++level) {
        const QFileInfo info(chain[level]);
        const QString name = info.fileName().isEmpty() ? QDir::toNativeSeparators(chain[level]) : info.fileName();
        const QIcon icon = info.isDir() ? icons.icon(info) : icons.icon(QFileIconProvider::Folder);
        addItem(icon, name, chain[level]);
        setItemData(int(level), int(level), LevelRole);
        setItemData(int(level), chain[level], Qt::ToolTipRole);
    }
    setCurrentIndex(int(chain.size()) - 1);
    blockSignals(blocked);
}

void TKroJamShellCombo::PaintBorder()
{
    if (borderColor_ == clDefault)
        return;
    // A widget can be painted only inside its paint event, so the request is noted and paintEvent
    // carries it out once.
    if (!painting_) {
        borderPending_ = true;
        update();
        return;
    }
    QPainter p(this);
    p.setPen(CreateStylePen(borderColor_, 1, 0));
    p.setBrush(Qt::NoBrush);
    // The pen draws one pixel past the rectangle's width and height, so both are reduced to keep
    // the right and bottom lines inside.
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void TKroJamShellCombo::paintEvent(QPaintEvent* e)
{
    QComboBox::paintEvent(e);
    painting_ = true;
    if (OnAfterPaint)
        OnAfterPaint(this);
    if (borderPending_) {
        borderPending_ = false;
        PaintBorder();
    }
    painting_ = false;
}

} // namespace zorvex
