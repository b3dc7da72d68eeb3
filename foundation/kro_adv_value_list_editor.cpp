/*
 * Shows and edits "key=value" lines as a two-column grid. The model holds the raw lines and splits
 * them on demand, with a parallel list of item properties; the view adds pick-list editing, column
 * sizing and lookup by key. Text typed in a cell goes through the delegate to the model's setData,
 * which reports a refused key through OnRefused, and the editor passes it on as OnMessageEvent.
 * Calls from code, such as InsertRow and SetKeys, throw eValueListException instead.
 */
#include "foundation/kro_adv_value_list_editor.h"

#include "foundation/adv_base_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace zorvex {

namespace {

QString equalsSignMessage()
{
    return QStringLiteral("Key may not contain equals sign (\"=\")");
}

QString duplicateKeyMessage(const QString& key)
{
    return QStringLiteral("A key with the name of \"%1\" already exists").arg(key);
}

// Values with a pick list are chosen from a combo box that still takes typed text.
class PickListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast gives null for any other model class, a proxy included, and the standard editor
        // is used then.
        const auto* model = qobject_cast<const TValueListModel*>(index.model());
        if (!model || index.column() != 1 || model->Prop(index.row()).PickList.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        // Must be editable before setEditorData runs: setCurrentText on a fixed combo box can only
        // select an existing entry, so a value outside the pick list would not show.
        combo->setEditable(true);
        combo->addItems(model->Prop(index.row()).PickList);
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Takes the text rather than the chosen entry, so typed values count too; the model's
            // setData still decides whether it is accepted.
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

TValueListModel::TValueListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TValueListModel::SetStrings(const QStringList& lines)
{
    beginResetModel();
    lines_ = lines;
    // Properties belong to row numbers, not keys, so none carry over to the new lines, even for a
    // key that was there before. Both lists must keep the same length, since Prop does no range
    // check.
    props_.assign(std::size_t(lines.size()), TItemProp {});
    endResetModel();
}

QString TValueListModel::Key(int row) const
{
    if (row < 0 || row >= lines_.size())
        return QString();
    const QString& line = lines_[row];
    // Only the first "=" separates: "a=b=c" has the key "a" and the value "b=c". A line without
    // "=" is all key, and its value is empty.
    const qsizetype at = line.indexOf(u'=');
    return at < 0 ? line : line.left(at);
}

QString TValueListModel::Value(int row) const
{
    if (row < 0 || row >= lines_.size())
        return QString();
    const QString& line = lines_[row];
    const qsizetype at = line.indexOf(u'=');
    return at < 0 ? QString() : line.mid(at + 1);
}

void TValueListModel::SetLine(int row, const QString& key, const QString& value)
{
    if (row < 0 || row >= lines_.size())
        return;
    // Always writes the "=", so a bare line "abc" becomes "abc=" once it is set. The key is not
    // checked here; one containing "=" would be split at a different place when read back, so
    // callers check it first.
    lines_[row] = key + u'=' + value;
    Q_EMIT dataChanged(index(row, 0), index(row, 1));
}

void TValueListModel::InsertLine(int row, const QString& key, const QString& value)
{
    // Clamped, so a negative row inserts at the start and one past the end appends.
    row = qBound(0, row, int(lines_.size()));
    beginInsertRows(QModelIndex(), row, row);
    lines_.insert(row, key + u'=' + value);
    // The properties shift together with the lines, so the rows below keep their own. Both changes
    // have to lie between beginInsertRows and endInsertRows for views to stay in step.
    props_.insert(props_.begin() + row, TItemProp {});
    endInsertRows();
}

void TValueListModel::RemoveLine(int row)
{
    if (row < 0 || row >= lines_.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    lines_.removeAt(row);
    props_.erase(props_.begin() + row);
    endRemoveRows();
}

int TValueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

int TValueListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TValueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lines_.size())
        return QVariant();
    const int row = index.row();
    if (role == Qt::DisplayRole) {
        // The description replaces the key only for display. Editing and lookups work on the real
        // key, so a description never ends up in the line.
        if (index.column() == 0)
            return Prop(row).KeyDesc.isEmpty() ? Key(row) : Prop(row).KeyDesc;
        return Value(row);
    }
    if (role == Qt::EditRole)
        return index.column() == 0 ? Key(row) : Value(row);
    return QVariant();
}

QVariant TValueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // TitleCaptions may be shorter than the two columns; a missing caption shows as empty.
    return section >= 0 && section < TitleCaptions.size() ? TitleCaptions[section] : QString();
}

Qt::ItemFlags TValueListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A read-only row locks both columns. Otherwise the value is editable whenever Editing is on,
    // while the key also needs keyEdit.
    const bool editable
        = Editing && !Prop(index.row()).ReadOnly && (index.column() == 1 || (KeyOptions & keyEdit) != 0);
    if (editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TValueListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags are checked again here, so Editing, ReadOnly and keyEdit also bind callers that
    // use setData directly.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString text = value.toString();
    if (index.column() == 1) {
        // A value may contain "=", because only the first one in the line separates.
        SetLine(row, Key(row), text);
        return true;
    }
    if (text.contains(u'=')) {
        if (OnRefused)
            OnRefused(equalsSignMessage());
        return false;
    }
    if (KeyOptions & keyUnique) {
        for (int r = 0; r < lines_.size(); ++r) {
            // The row itself is skipped, so a key can be retyped in another case, such as "Name"
            // to "NAME", without counting as its own duplicate.
            if (r != row && Key(r).compare(text, Qt::CaseInsensitive) == 0) {
                if (OnRefused)
                    OnRefused(duplicateKeyMessage(text));
                return false;
            }
        }
    }
    SetLine(row, text, Value(row));
    return true;
}

// ---------------------------------------------------------------------------------------------

TKroAdvValueListEditor::TKroAdvValueListEditor(QWidget* parent)
    : QTableView(parent)
    , model_(new TValueListModel(this))
{
    setModel(model_);
    setItemDelegate(new PickListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Matches the model's initial Editing = false; SetEditing changes both together.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetDefaultRowHeight(ScaleToScreen(18));
    // The message offers only OK, and the answer is not read: by then the model has already turned
    // the text down and kept the old line.
    model_->OnRefused = [this](const QString& message) {
        int answer = 0;
        if (OnMessageEvent)
            OnMessageEvent(QStringLiteral("Error"), message, mtError, mbOKOnly, 0, mbOK, answer, this);
    };
}

void TKroAdvValueListEditor::SetStrings(const QStringList& lines)
{
    model_->SetStrings(lines);
    adjustColWidths();
}

void TKroAdvValueListEditor::SetKeys(int row, const QString& key)
{
    // Checked here because SetLine would accept the key and shift the split between key and value.
    if (key.contains(u'='))
        throw eValueListException(equalsSignMessage());
    model_->SetLine(row, key, model_->Value(row));
}

QString TKroAdvValueListEditor::Values(const QString& key) const
{
    int row = -1;
    return FindRow(key, row) ? model_->Value(row) : QString();
}

void TKroAdvValueListEditor::SetValues(const QString& key, const QString& value)
{
    int row = -1;
    if (FindRow(key, row))
        model_->SetLine(row, model_->Key(row), value);
    else
        InsertRow(key, value, true);
}

bool TKroAdvValueListEditor::FindRow(const QString& key, int& row) const
{
    // A linear search in which the first match wins, so later lines with the same key are not
    // reached by Values, SetValues or ItemProps.
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (model_->Key(r).compare(key, Qt::CaseInsensitive) == 0) {
            row = r;
            return true;
        }
    }
    row = -1;
    return false;
}

int TKroAdvValueListEditor::InsertRow(const QString& key, const QString& value, bool Append)
{
    if (key.contains(u'='))
        throw eValueListException(equalsSignMessage());
    int existing = -1;
    if ((model_->KeyOptions & keyUnique) && FindRow(key, existing))
        throw eValueListException(duplicateKeyMessage(key));
    // Without a current row there is nothing to insert before, so the line goes to the end even
    // when Append is false.
    const int row = Append || Row() < 0 ? model_->rowCount() : Row();
    model_->InsertLine(row, key, value);
    return row;
}

void TKroAdvValueListEditor::DeleteRow(int row)
{
    model_->RemoveLine(row);
}

TItemProp& TKroAdvValueListEditor::ItemProps(int row)
{
    if (row < 0 || row >= model_->rowCount())
        throw eValueListException(QStringLiteral("Key \"%1\" not found").arg(row));
    // The reference points into the model's vector: use it at once and do not keep it across
    // inserting, deleting or replacing lines. Changes made through it send no signal to the view.
    return model_->Prop(row);
}

TItemProp& TKroAdvValueListEditor::ItemProps(const QString& key)
{
    int row = -1;
    if (!FindRow(key, row))
        throw eValueListException(QStringLiteral("Key \"%1\" not found").arg(key));
    return model_->Prop(row);
}

void TKroAdvValueListEditor::SetTitleCaptions(const QStringList& captions)
{
    model_->TitleCaptions = captions;
    // TitleCaptions is a plain field, so the header learns of the change only through this signal.
    Q_EMIT model_->headerDataChanged(Qt::Horizontal, 0, 1);
}

void TKroAdvValueListEditor::SetDisplayOptions(TDisplayOptions value)
{
    displayOptions_ = value;
    horizontalHeader()->setVisible((value & doColumnTitles) != 0);
    adjustColWidths();
}

void TKroAdvValueListEditor::SetEditing(bool value)
{
    // Both parts are needed: the flag makes the cells editable in the model, the triggers let the
    // user open an editor.
    model_->Editing = value;
    setEditTriggers(value
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
}

int TKroAdvValueListEditor::ClientWidth() const
{
    return viewport()->width();
}

void TKroAdvValueListEditor::SetDefaultRowHeight(int height)
{
    // Lowered first, since the style's own minimum could otherwise keep a small row height from
    // taking effect.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

void TKroAdvValueListEditor::SetRow(int row)
{
    if (row < 0 || row >= model_->rowCount()) {
        // Clearing the current index makes Row() answer -1, and InsertRow then appends.
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(model_->index(row, 0));
    selectRow(row);
}

void TKroAdvValueListEditor::SetComponentStyle(int)
{
    viewport()->update();
}

void TKroAdvValueListEditor::adjustColWidths()
{
    if (!(displayOptions_ & doAutoColSizing))
        return;
    // The two columns fill the inner width exactly; Qt draws the grid lines inside the cells.
    const int client = ClientWidth();
    if (displayOptions_ & doKeyColFixed) {
        // The key column keeps its width and the value column takes the rest: 300 inside with a
        // key of 100 leaves 200. A key column wider than the grid leaves 0, not a negative width.
        setColumnWidth(1, qMax(0, client - columnWidth(0)));
    } else {
        const int key = client / 2;
        setColumnWidth(0, key);
        // The remainder rather than another half, so an odd width is filled too: 301 gives 150 and
        // 151.
        setColumnWidth(1, client - key);
    }
}

bool TKroAdvValueListEditor::viewportEvent(QEvent* event)
{
    // The base class handles the event first; the columns are then fitted, and OnResize comes last
    // so that its handler sees the final widths.
    const bool handled = QTableView::viewportEvent(event);
    // The inner width also changes when the vertical scroll bar comes or goes.
    if (event->type() == QEvent::Resize) {
        adjustColWidths();
        if (OnResize)
            OnResize(this);
    }
    return handled;
}

} // namespace zorvex
