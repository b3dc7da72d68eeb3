#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QIcon>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractItemView;
class QDirIterator;
class QFileSystemWatcher;
class QListView;
class QStackedWidget;
class QTreeView;
class QTimer;

namespace zorvex {

// File-name masks as the open dialog's file types give them ("*.tif;*.tiff;*.lnk"), matched
// without regard to letter case as Windows did. "*" and "*.*" take every name.
class TKroFileMasks {
public:
    TKroFileMasks() = default;
    explicit TKroFileMasks(const QString& masks);

    const QString& Text() const { return text_; }
    bool Matches(const QString& name) const;

private:
    QString text_;
    bool all_ = false;
    std::vector<QString> suffixes_; // "*.ext" masks, kept as ".ext"
    std::vector<QRegularExpression> patterns_;
};

// One entry of a listed folder. A symbolic link stands for a Windows shortcut.
struct TKroShellItem {
    QString Name;
    bool IsFolder = false;
    bool IsLink = false;
    // Read when the details view first asks.
    mutable bool InfoRead = false;
    mutable qint64 Size = 0;
    mutable QDateTime Modified;
};

// The entries of one folder: folders (always) and the files the masks take, folders first, then
// by name without regard to case. Listing runs in slices on the user-interface thread, so that a
// folder of many thousand files never holds the event loop for long; the list is published in one
// piece when the folder has been read. Sizes and dates are read only for rows that are shown.
class TKroShellListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colName, colSize, colType, colModified, ColumnCount };
    // Time one slice of listing may take before the event loop runs again, in milliseconds.
    static constexpr int SliceMilliseconds = 15;

    explicit TKroShellListModel(QObject* parent = nullptr);
    ~TKroShellListModel() override;

    const QString& Folder() const { return folder_; }
    // Lists the folder (absolute, cleaned) afresh, also when it is the same one.
    void SetFolder(const QString& folder);
    const TKroFileMasks& Masks() const { return masks_; }
    void SetMasks(const QString& masks);
    void Refresh();
    bool Listing() const { return listing_; }

    int Count() const { return int(items_.size()); }
    const TKroShellItem& Item(int row) const { return items_[size_t(row)]; }
    QString ItemPath(int row) const;
    // Row of the entry of exactly that name; -1 when none.
    int RowOfName(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

Q_SIGNALS:
    void listingFinished();

private:
    void startListing();
    void listSlice(quint64 generation);
    void readInfo(const TKroShellItem& item) const;
    void sortItems(std::vector<TKroShellItem>& items) const;

    QString folder_;
    TKroFileMasks masks_;
    std::vector<TKroShellItem> items_;
    std::vector<TKroShellItem> pending_;
    std::unique_ptr<QDirIterator> iterator_;
    quint64 generation_ = 0;
    bool listing_ = false;
    int sortColumn_ = colName;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QIcon folderIcon_;
    QIcon fileIcon_;
    QIcon linkIcon_;
};

// The open dialog's file list: a list view and a details (report) view of one folder over the
// model above. A mouse-up on an item (not the second click of a double click) and keyboard moves
// raise ItemSelected; Enter raises DefaultCommand instead of opening anything.
class TKroJamShellList : public QWidget {
    Q_OBJECT
public:
    // View styles as the settings store them.
    static constexpr int vsList = 2;
    static constexpr int vsReport = 3;

    explicit TKroJamShellList(QWidget* parent = nullptr);
    ~TKroJamShellList() override;

    TKroShellListModel* Model() const { return model_; }
    QTreeView* DetailsView() const { return details_; }
    QListView* ListView() const { return list_; }
    // The view now shown.
    QAbstractItemView* CurrentView() const;

    int ViewStyle() const { return viewStyle_; }
    void SetViewStyle(int value);
    const QString& Path() const { return model_->Folder(); }
    // Opens a folder; raises PathChanged when it differs from the one shown.
    void SetPath(const QString& value);
    QString Filter() const { return model_->Masks().Text(); }
    void SetFilter(const QString& value);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }

    // The row selected; -1 when none.
    int SelectedRow() const;
    // Full path of the selected entry; empty when none.
    QString SelectedPath() const;
    // Selects the entry with exactly that path in the folder shown; false when there is none.
    bool SelectPath(const QString& path);
    void ClearSelection();
    // Makes "New Folder" (or "New Folder (2)", ...) in the folder shown and selects it.
    bool CreateNewFolder();

    // Details view: the width new columns take.
    void SetDefaultColumnWidth(int width);
    // List view: columns as wide as the longest name, within the bounds.
    void FitColumns(int minWidth, int maxWidth);

Q_SIGNALS:
    void PathChanged(const QString& path);
    void ItemSelected();
    void ItemDoubleClicked();
    void DefaultCommand();
    void ListingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchFolder();

    TKroShellListModel* model_;
    QStackedWidget* stack_;
    QTreeView* details_;
    QListView* list_;
    QFileSystemWatcher* watcher_;
    QTimer* refreshTimer_;
    int viewStyle_ = vsReport;
    bool showHint_ = false;
    bool doubleClicked_ = false;
};

} // namespace zorvex
