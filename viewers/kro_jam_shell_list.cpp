/*
 * Lists one folder for the open dialog and shows it through two views that share one model and one
 * selection. A listing starts on a new folder, new masks or a refresh, collects entries aside in
 * timed slices, then sorts and publishes them in one model reset and signals the end. The first
 * slice runs inside the call that starts the listing, so a small folder is complete before that
 * call returns and code that waits for the end signal must check for this. The widget adds a
 * folder watcher, reselection by path, and an event filter that turns mouse and key events into
 * its signals.
 */
#include "viewers/kro_jam_shell_list.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace zorvex {

// ---- masks ------------------------------------------------------------------------------------

TKroFileMasks::TKroFileMasks(const QString& masks)
    : text_(masks)
{
    // Several masks may stand in one string, parted by semicolons, with blanks around them
    // ignored. A string with no usable mask leaves all three stores empty, so Matches then refuses
    // every name.
    for (const QString& part : masks.split(QLatin1Char(';'))) {
        const QString mask = part.trimmed();
        if (mask.isEmpty())
            continue;
        if (mask == QLatin1String("*") || mask == QLatin1String("*.*")) {
            all_ = true;
            continue;
        }
        const QString rest = mask.mid(1);
        // A plain "*.ext" mask becomes a suffix test, which is cheaper than a regular expression:
        // "*.tif" is kept as ".tif". A wildcard in the rest, as in "*.t?f", sends the mask to the
        // pattern list below.
        if (mask.startsWith(QLatin1String("*.")) && !rest.contains(QLatin1Char('*')) && !rest.contains(QLatin1Char('?'))
            && !rest.contains(QLatin1Char('['))) {
            suffixes_.push_back(rest);
            continue;
        }
        patterns_.emplace_back(
            QRegularExpression::wildcardToRegularExpression(mask), QRegularExpression::CaseInsensitiveOption);
    }
}

bool TKroFileMasks::Matches(const QString& name) const
{
    if (all_)
        return true;
    // The name must be longer than the suffix, so "a.tif" matches "*.tif" but a file named just
    // ".tif" does not.
    for (const QString& suffix : suffixes_)
        if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    for (const QRegularExpression& pattern : patterns_)
        if (pattern.match(name).hasMatch())
            return true;
    return false;
}

// ---- model ------------------------------------------------------------------------------------

TKroShellListModel::TKroShellListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , masks_(QStringLiteral("*.*"))
{
    QFileIconProvider icons;
    folderIcon_ = icons.icon(QAbstractFileIconProvider::Folder);
    fileIcon_ = icons.icon(QAbstractFileIconProvider::File);
    linkIcon_ = QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon);
}

// Defined here because the header only forward-declares QDirIterator, and the unique_ptr needs the
// complete type to delete it.
TKroShellListModel::~TKroShellListModel() = default;

void TKroShellListModel::SetFolder(const QString& folder)
{
    // The path is made absolute and cleaned because ItemPath and the widget's path comparisons
    // build on this exact form. An empty folder stays empty, which startListing takes as nothing
    // to list.
    folder_ = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    startListing();
}

void TKroShellListModel::SetMasks(const QString& masks)
{
    masks_ = TKroFileMasks(masks);
    startListing();
}

void TKroShellListModel::Refresh()
{
    startListing();
}

void TKroShellListModel::startListing()
{
    // A slice still queued from an earlier listing carries the old number and returns at once when
    // it fires, so two listings cannot mix their entries.
    ++generation_;
    // The old rows go before reading starts, which also clears the views' selection. Callers that
    // want to keep the selection must take its path first.
    beginResetModel();
    items_.clear();
    endResetModel();
    pending_.clear();
    iterator_.reset();
    listing_ = false;
    if (folder_.isEmpty())
        return;
    // System: links whose target is gone are still listed, as shortcuts were.
    iterator_ = std::make_unique<QDirIterator>(folder_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    listing_ = true;
    // Called directly, not queued, so listingFinished may be emitted before SetFolder, SetMasks or
    // Refresh returns. Listing() tells afterwards whether slices are still to come.
    listSlice(generation_);
}

void TKroShellListModel::listSlice(quint64 generation)
{
    if (generation != generation_ || !iterator_)
        return;
    QElapsedTimer clock;
    clock.start();
    int seen = 0;
    while (iterator_->hasNext()) {
        iterator_->next();
        const QFileInfo info = iterator_->fileInfo();
        TKroShellItem item;
        item.Name = info.fileName();
        item.IsLink = info.isSymLink();
        // isDir follows links, so a link to a folder has both flags set. Sorting, icons and type
        // text therefore test IsLink as well.
        item.IsFolder = info.isDir();
        // The masks filter plain files only; folders and links are listed whatever their names.
        if (item.IsFolder || item.IsLink || masks_.Matches(item.Name))
            pending_.push_back(std::move(item));
        // The clock is read only at every 128th entry, since asking it for each one would cost
        // time. The current entry is already stored at this point, so the next slice goes on with
        // the following one.
        if ((++seen & 127) == 0 && clock.elapsed() >= SliceMilliseconds) {
            // A zero timer lets waiting events run first. With this as its context object, the
            // call is dropped if the model is destroyed meanwhile.
            QTimer::singleShot(0, this, [this, generation] { listSlice(generation); });
            return;
        }
    }
    iterator_.reset();
    // Sorted before publishing, by the column and order last set. A sort requested while listing
    // was under way reaches the new entries here.
    sortItems(pending_);
    beginResetModel();
    items_ = std::move(pending_);
    // A moved-from vector has an unspecified content, so it is emptied explicitly for the next
    // listing.
    pending_.clear();
    endResetModel();
    // Cleared before the signal, so that slots asking Listing() see the listing as ended.
    listing_ = false;
    Q_EMIT listingFinished();
}

// Fills the mutable size and date on first use, which lets the const data() and sortItems() call
// it. The values stay with the item until the next listing replaces it.
void TKroShellListModel::readInfo(const TKroShellItem& item) const
{
    if (item.InfoRead)
        return;
    const QFileInfo info(folder_ + QLatin1Char('/') + item.Name);
    // Folders count as size 0, so they tie when sorted by size and fall back to their names.
    item.Size = item.IsFolder ? 0 : info.size();
    item.Modified = info.lastModified();
    item.InfoRead = true;
}

void TKroShellListModel::sortItems(std::vector<TKroShellItem>& items) const
{
    const int column = sortColumn_;
    // The comparison below reads Size and Modified directly, so they must be filled first; unread
    // entries would compare as size 0 with an invalid date. This costs a file query for every
    // entry not read yet.
    if (column == colSize || column == colModified)
        for (const TKroShellItem& item : items)
            readInfo(item);
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    auto typeText = [](const TKroShellItem& item) { return QFileInfo(item.Name).suffix().toLower(); };
    std::stable_sort(items.begin(), items.end(), [&](const TKroShellItem& a, const TKroShellItem& b) {
        // Folders stay on top whichever way the list is sorted.
        const bool fa = a.IsFolder && !a.IsLink, fb = b.IsFolder && !b.IsLink;
        // Decided before the direction is applied, so a descending sort does not move folders
        // down. A link to a folder sorts among the files.
        if (fa != fb)
            return fa;
        int order = 0;
        if (column == colSize)
            order = a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0;
        else if (column == colModified)
            order = a.Modified < b.Modified ? -1 : b.Modified < a.Modified ? 1 : 0;
        else if (column == colType)
            order = typeText(a).compare(typeText(b));
        // Ties go by name without case, then by exact name, so "Plan.dxf" and "plan.dxf" still get
        // a fixed order. Identical names give false both ways, as a strict ordering requires.
        if (order == 0)
            order = a.Name.compare(b.Name, Qt::CaseInsensitive);
        if (order == 0)
            order = a.Name.compare(b.Name);
        return descending ? order > 0 : order < 0;
    });
}

void TKroShellListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Remembered for the next listing too, since sortItems reads both values when the last slice
    // publishes its entries.
    sortColumn_ = column;
    sortOrder_ = order;
    Q_EMIT layoutAboutToBeChanged();
    sortItems(items_);
    Q_EMIT layoutChanged();
}

QString TKroShellListModel::ItemPath(int row) const
{
    // SelectedPath passes -1 here when nothing is selected and relies on getting an empty string
    // back.
    if (row < 0 || row >= Count())
        return {};
    // The root folder already ends in a slash, so "etc" gives "/etc" and not "//etc".
    return folder_ == QLatin1String("/") ? QLatin1Char('/') + items_[size_t(row)].Name
                                         : folder_ + QLatin1Char('/') + items_[size_t(row)].Name;
}

int TKroShellListModel::RowOfName(const QString& name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Name == name)
            return int(i);
    return -1;
}

int TKroShellListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : Count();
}

int TKroShellListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TKroShellListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const TKroShellItem& item = items_[size_t(index.row())];
    // The link test comes first, so a link to a folder shows the link icon.
    if (role == Qt::DecorationRole && index.column() == colName)
        return item.IsLink ? linkIcon_ : item.IsFolder ? folderIcon_ : fileIcon_;
    if (role == Qt::TextAlignmentRole && index.column() == colSize)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Tooltips take the same text as the cell, so the switch below serves both roles.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case colName:
        return item.Name;
    case colSize:
        if (item.IsFolder)
            return QString();
        // Size and date are fetched when a view asks for the cell, which spares a file query for
        // rows that are not drawn.
        readInfo(item);
        return QLocale().formattedDataSize(item.Size, 0);
    case colType:
        if (item.IsLink)
            return tr("Shortcut");
        if (item.IsFolder)
            return tr("File folder");
        // The last suffix counts: "photo.tif" gives "TIF File". A name without a suffix is plain
        // "File".
        if (const QString suffix = QFileInfo(item.Name).suffix(); !suffix.isEmpty())
            return suffix.toUpper() + tr(" File");
        return tr("File");
    case colModified:
        readInfo(item);
        return QLocale().toString(item.Modified, QLocale::ShortFormat);
    default:
        return {};
    }
}

QVariant TKroShellListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colName:
        return tr("Name");
    case colSize:
        return tr("Size");
    case colType:
        return tr("Type");
    case colModified:
        return tr("Date Modified");
    default:
        return {};
    }
}

// ---- widget -----------------------------------------------------------------------------------

TKroJamShellList::TKroJamShellList(QWidget* parent)
    : QWidget(parent)
    , model_(new TKroShellListModel(this))
    , stack_(new QStackedWidget(this))
    , details_(new QTreeView)
    , list_(new QListView)
    , watcher_(new QFileSystemWatcher(this))
    , refreshTimer_(new QTimer(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    details_->setModel(model_);
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setUniformRowHeights(true);
    details_->setAllColumnsShowFocus(true);
    details_->setSortingEnabled(true);
    details_->sortByColumn(TKroShellListModel::colName, Qt::AscendingOrder);
    details_->setSelectionMode(QAbstractItemView::SingleSelection);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->header()->setStretchLastSection(false);
    details_->header()->resizeSection(TKroShellListModel::colName, 200);
    details_->header()->resizeSection(TKroShellListModel::colSize, 80);
    details_->header()->resizeSection(TKroShellListModel::colType, 90);
    details_->header()->resizeSection(TKroShellListModel::colModified, 130);

    list_->setModel(model_);
    // setModel gives a view a selection model of its own, so the sharing must come after both
    // setModel calls and be repeated if a model is ever set again.
    list_->setSelectionModel(details_->selectionModel());
    list_->setViewMode(QListView::ListMode);
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    stack_->addWidget(list_);
    stack_->addWidget(details_);
    stack_->setCurrentWidget(details_);

    for (QAbstractItemView* view :
        { static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(list_) }) {
        // Key events arrive at the view and mouse events at its viewport, so both are watched;
        // eventFilter tells them apart.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }

    connect(model_, &TKroShellListModel::listingFinished, this, &TKroJamShellList::ListingFinished);
    // Changes in the folder shown are listed again once they settle.
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(300);
    // Each change restarts the single-shot timer: changes at 0 and 200 ms give one refresh at 500
    // ms.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, refreshTimer_, qOverload<>(&QTimer::start));
    connect(refreshTimer_, &QTimer::timeout, this, [this] {
        const QString selected = SelectedPath();
        model_->Refresh();
        if (!selected.isEmpty())
            connect(
                model_, &TKroShellListModel::listingFinished, this, [this, selected] { SelectPath(selected); },
                Qt::SingleShotConnection);
    });
}

TKroJamShellList::~TKroJamShellList() = default;

QAbstractItemView* TKroJamShellList::CurrentView() const
{
    if (viewStyle_ == vsList)
        return list_;
    return details_;
}

void TKroJamShellList::SetViewStyle(int value)
{
    // Any value other than vsList means the report view.
    viewStyle_ = value == vsList ? vsList : vsReport;
    // Must be read before the switch, because hiding the old view takes its focus away.
    const bool hadFocus = stack_->currentWidget()->hasFocus();
    stack_->setCurrentWidget(CurrentView());
    // The selection is shared but the scroll position is not, so the newly shown view has to be
    // brought to the selected row.
    if (const int row = SelectedRow(); row >= 0)
        CurrentView()->scrollTo(model_->index(row, 0));
    if (hadFocus)
        CurrentView()->setFocus();
}

void TKroJamShellList::SetPath(const QString& value)
{
    // Same form as the model keeps, so "/a/../b" and "/b" count as the same folder and raise no
    // second PathChanged.
    const QString path = QDir::cleanPath(QFileInfo(value).absoluteFilePath());
    if (path == model_->Folder())
        return;
    model_->SetFolder(path);
    // Reads the model's folder, so it must follow SetFolder.
    watchFolder();
    Q_EMIT PathChanged(path);
}

void TKroJamShellList::SetFilter(const QString& value)
{
    // Taken before the masks change, since the new listing resets the model and with it the
    // selection.
    const QString selected = SelectedPath();
    model_->SetMasks(value);
    if (!selected.isEmpty() && !model_->Listing())
        SelectPath(selected);
}

void TKroJamShellList::watchFolder()
{
    if (const QStringList watched = watcher_->directories(); !watched.isEmpty())
        watcher_->removePaths(watched);
    if (!model_->Folder().isEmpty() && QFileInfo(model_->Folder()).isDir())
        watcher_->addPath(model_->Folder());
}

int TKroJamShellList::SelectedRow() const
{
    const QModelIndexList rows = details_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString TKroJamShellList::SelectedPath() const
{
    return model_->ItemPath(SelectedRow());
}

bool TKroJamShellList::SelectPath(const QString& path)
{
    const QFileInfo info(path);
    if (QDir::cleanPath(info.absolutePath()) != model_->Folder())
        return false;
    const int row = model_->RowOfName(info.fileName());
    if (row < 0)
        return false;
    const QModelIndex index = model_->index(row, 0);
    // The Rows flag matters: SelectedRow uses selectedRows(), which reports only rows with every
    // column selected.
    details_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CurrentView()->scrollTo(index);
    return true;
}

void TKroJamShellList::ClearSelection()
{
    details_->selectionModel()->clearSelection();
    // Clearing the selection leaves the current index in place, so it is dropped separately.
    details_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

bool TKroJamShellList::CreateNewFolder()
{
    QDir dir(model_->Folder());
    QString name = tr("New Folder");
    // The first free name wins: with "New Folder" and "New Folder (2)" present, n reaches 3.
    for (int n = 2; dir.exists(name); ++n)
        name = tr("New Folder (%1)").arg(n);
    if (!dir.mkdir(name))
        return false;
    const QString path = dir.filePath(name);
    model_->Refresh();
    // A short listing has already ended and signalled by now, so the entry is selected directly.
    // Otherwise a one-time connection selects it at the end.
    if (model_->Listing())
        connect(
            model_, &TKroShellListModel::listingFinished, this, [this, path] { SelectPath(path); },
            Qt::SingleShotConnection);
    else
        SelectPath(path);
    return true;
}

void TKroJamShellList::SetDefaultColumnWidth(int width)
{
    details_->header()->setDefaultSectionSize(std::max(width, 20));
    details_->header()->resizeSection(TKroShellListModel::colName, std::max(width, 20));
}

void TKroJamShellList::FitColumns(int minWidth, int maxWidth)
{
    const QFontMetrics metrics(list_->font());
    int widest = 0;
    for (int row = 0; row < model_->Count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(model_->Item(row).Name));
    const int icon = list_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list_) + 12;
    // Example: a widest name of 150 and a 16-pixel icon give 150 + 28 = 178, cut to 160 for bounds
    // 100 and 160. std::clamp requires minWidth not to exceed maxWidth. The grid stays as set
    // until the next call.
    list_->setGridSize(QSize(std::clamp(widest + icon, minWidth, maxWidth), metrics.height() + 6));
}

bool TKroJamShellList::eventFilter(QObject* watched, QEvent* event)
{
    const bool onViewport = watched == details_->viewport() || watched == list_->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Qt sends press, release, double click, release. The flag set by the double click mutes
        // the second release and is cleared by the next press.
        if (onViewport)
            doubleClicked_ = false;
        break;
    case QEvent::MouseButtonDblClick:
        if (onViewport) {
            doubleClicked_ = true;
            // The filter runs before the view handles the event; the zero timer delays the signal
            // until the view is done with it.
            QTimer::singleShot(0, this, [this] { Q_EMIT ItemDoubleClicked(); });
        }
        break;
    case QEvent::MouseButtonRelease:
        // The second click of a double click ends in a release too; it previews nothing.
        if (onViewport && !doubleClicked_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            QTimer::singleShot(0, this, [this] { Q_EMIT ItemSelected(); });
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (!onViewport && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Q_EMIT DefaultCommand();
            // Consumed, so the view does not activate the item itself.
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        switch (keyEvent->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Acting on the release means the view has already moved its current row. Skipping
            // auto-repeat gives one signal when a held key is let go.
            if (!onViewport && !keyEvent->isAutoRepeat())
                Q_EMIT ItemSelected();
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::ToolTip:
        // Swallowing the event hides the tooltip text that the model would otherwise supply.
        if (onViewport && !showHint_)
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zorvex
