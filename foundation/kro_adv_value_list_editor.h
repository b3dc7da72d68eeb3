#pragma once

#include "foundation/base_const.h"
#include "foundation/form_styler.h"
#include "platform/core/exception.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <vector>

namespace zorvex {

class eValueListException : public Exception {
public:
    using Exception::Exception;
};

// What one row of a value list may carry beside its line.
struct TItemProp {
    // Shown in the key cell in place of the key.
    QString KeyDesc;
    bool ReadOnly = false;
    // The values offered when the value is edited in place.
    QStringList PickList;
};

enum TKeyOption { keyEdit = 1, keyAdd = 2, keyDelete = 4, keyUnique = 8 };
using TKeyOptions = int;
enum TDisplayOption { doColumnTitles = 1, doAutoColSizing = 2, doKeyColFixed = 4 };
using TDisplayOptions = int;

// Lines of a name, "=" and a value as two columns: the key (before the first "=") and the value.
class TValueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TValueListModel(QObject* parent = nullptr);

    const QStringList& Strings() const { return lines_; }
    // New lines; every row's item properties start empty.
    void SetStrings(const QStringList& lines);
    QString Key(int row) const;
    QString Value(int row) const;
    void SetLine(int row, const QString& key, const QString& value);
    void InsertLine(int row, const QString& key, const QString& value);
    void RemoveLine(int row);
    TItemProp& Prop(int row) { return props_[std::size_t(row)]; }
    const TItemProp& Prop(int row) const { return props_[std::size_t(row)]; }

    QStringList TitleCaptions { QStringLiteral("Key"), QStringLiteral("Value") };
    bool Editing = false;
    TKeyOptions KeyOptions = 0;
    // A text the model refused, with the reason as the message.
    std::function<void(const QString& Message)> OnRefused;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QStringList lines_;
    std::vector<TItemProp> props_;
};

// A two-column grid over a value list: column titles, a key column and a value column that fill
// the width, per-row item properties. Its messages: "Key may not contain equals sign ("=")",
// "A key with the name of "<key>" already exists", "Key "<key>" not found".
class TKroAdvValueListEditor : public QTableView, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvValueListEditor(QWidget* parent = nullptr);

    TValueListModel* Model() const { return model_; }

    QStringList Strings() const { return model_->Strings(); }
    void SetStrings(const QStringList& lines);
    int RowCount() const { return model_->rowCount(); }
    QString Keys(int row) const { return model_->Key(row); }
    // Raises "Key may not contain equals sign" for a key with "=".
    void SetKeys(int row, const QString& key);
    // The value of the first line with that key (without regard to case); empty when none.
    QString Values(const QString& key) const;
    // Sets the value of the key's line, adding the line when there is none.
    void SetValues(const QString& key, const QString& value);
    // Row of the first line with that key, without regard to case.
    bool FindRow(const QString& key, int& row) const;
    // Adds a line at the end (Append) or before the current row; with keyUnique an existing key
    // raises "A key with the name of ... already exists". Returns the new row.
    int InsertRow(const QString& key, const QString& value, bool Append);
    void DeleteRow(int row);
    TItemProp& ItemProps(int row);
    // Raises "Key ... not found" for a key no line has.
    TItemProp& ItemProps(const QString& key);

    QStringList TitleCaptions() const { return model_->TitleCaptions; }
    void SetTitleCaptions(const QStringList& captions);
    TKeyOptions KeyOptions() const { return model_->KeyOptions; }
    void SetKeyOptions(TKeyOptions value) { model_->KeyOptions = value; }
    TDisplayOptions DisplayOptions() const { return displayOptions_; }
    void SetDisplayOptions(TDisplayOptions value);
    // Values (and keys with keyEdit) are edited in place.
    bool Editing() const { return model_->Editing; }
    void SetEditing(bool value);

    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width) { setColumnWidth(col, width); }
    // The grid's inner width, where the two columns lie.
    int ClientWidth() const;
    void SetDefaultRowHeight(int height);
    int Row() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void SetRow(int row);

    void SetComponentStyle(int AStyle) override;

    // A text typed in place and refused, as a message for the owner to show.
    TKroMessageDialogEvent OnMessageEvent;
    // After the grid's own column sizing on a resize.
    TNotifyEvent OnResize;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void adjustColWidths();

    TValueListModel* model_;
    TDisplayOptions displayOptions_ = doColumnTitles | doAutoColSizing | doKeyColFixed;
};

} // namespace zorvex
