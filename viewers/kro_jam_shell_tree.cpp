/*
 * Shows the folders of the file system as a tree that reads each level on demand. Model indexes
 * carry pointers to nodes that own their children, so a node found once serves for names, paths
 * and parents without another look at the disk. Opening an item in the view and looking up a path
 * both end in the same fetch, which reads a folder once and announces its rows. The view reports a
 * newly current folder, except while it is itself moving to a path.
 */
#include "viewers/kro_jam_shell_tree.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>

namespace zorvex {

TKroShellTreeModel::TKroShellTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
    QFileIconProvider icons;
    folderIcon_ = icons.icon(QAbstractFileIconProvider::Folder);
    rootIcon_ = icons.icon(QAbstractFileIconProvider::Computer);
    auto top = std::make_unique<Node>();
    top->name = QStringLiteral("/");
    top->path = QStringLiteral("/");
    // The "/" item hangs under a root node that is never shown. Its parent pointer marks it as top
    // level, which parent() and data() test for.
    top->parent = &root_;
    root_.children.push_back(std::move(top));
    // The single child was put in by hand; without this flag the views would try to read folders
    // for the nameless root.
    root_.fetched = true;
}

TKroShellTreeModel::~TKroShellTreeModel() = default;

TKroShellTreeModel::Node* TKroShellTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the hidden root, as Qt's models expect. Nodes are held by
    // unique_ptr and not removed while the model lives, so the pointers in indexes stay good when
    // a children vector grows.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : const_cast<Node*>(&root_);
}

QString TKroShellTreeModel::FilePath(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->path : QString();
}

QModelIndex TKroShellTreeModel::IndexOf(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Checked up front so that an invalid result means the folder does not exist, while a folder
    // that exists but is not listed yields its nearest listed ancestor.
    if (!QFileInfo(clean).isDir())
        return {};
    QModelIndex index = this->index(0, 0);
    Node* node = root_.children.front().get();
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // For "/usr/share" the walk starts at "/", reads it, finds "usr", reads that and finds
    // "share". The path "/" has no parts and returns the top item.
    for (const QString& part : parts) {
        // node and index must denote the same folder here, since fetch announces the inserted rows
        // under index.
        fetch(node, index);
        Node* next = nullptr;
        for (const auto& child : node->children)
            if (child->name == part) {
                next = child.get();
                break;
            }
        if (!next)
            return index;
        node = next;
        index = createIndex(node->row, 0, node);
    }
    return index;
}

QModelIndex TKroShellTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex TKroShellTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    Node* up = nodeOf(child)->parent;
    // A child of the hidden root must report an invalid parent; an index for the root itself would
    // show up as an extra level.
    if (!up || up == &root_)
        return {};
    return createIndex(up->row, 0, up);
}

int TKroShellTreeModel::rowCount(const QModelIndex& parent) const
{
    return int(nodeOf(parent)->children.size());
}

int TKroShellTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TKroShellTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // An unread folder claims to have children so that the view draws an expander without touching
    // the disk.
    return !node->fetched || !node->children.empty();
}

bool TKroShellTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return !nodeOf(parent)->fetched;
}

void TKroShellTreeModel::fetchMore(const QModelIndex& parent)
{
    fetch(nodeOf(parent), parent);
}

void TKroShellTreeModel::fetch(Node* node, const QModelIndex& index)
{
    if (node->fetched)
        return;
    // Set before any signal goes out, so a view that reacts by asking for more does not start a
    // second read. A folder is read once; one that cannot be read counts as having no subfolders.
    node->fetched = true;
    const QStringList names
        = QDir(node->path)
              .entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    if (names.isEmpty()) {
        // The expander goes once the folder turns out to have no subfolders.
        Q_EMIT dataChanged(index, index);
        return;
    }
    // The last row is inclusive: three names announce rows 0 to 2. The call must come before the
    // children change and be closed by endInsertRows.
    beginInsertRows(index, 0, int(names.size()) - 1);
    for (const QString& name : names) {
        auto child = std::make_unique<Node>();
        child->name = name;
        child->path = node->path == QLatin1String("/") ? QLatin1Char('/') + name : node->path + QLatin1Char('/') + name;
        child->parent = node;
        // Taken before the push, so it equals the child's position. Children are only appended
        // here, which keeps it right.
        child->row = int(node->children.size());
        node->children.push_back(std::move(child));
    }
    endInsertRows();
}

QVariant TKroShellTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    if (role == Qt::DisplayRole)
        return node->name;
    if (role == Qt::DecorationRole)
        return node->parent == &root_ ? rootIcon_ : folderIcon_;
    if (role == Qt::ToolTipRole)
        return node->path;
    return {};
}

TKroJamShellTree::TKroJamShellTree(QWidget* parent)
    : QTreeView(parent)
    , model_(new TKroShellTreeModel(this))
{
    // setModel creates the selection model, so the connection below has to follow it.
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column follows its contents instead of the view's width, so deep levels scroll sideways
    // instead of being cut.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!settingPath_ && current.isValid())
            Q_EMIT PathChanged(model_->FilePath(current));
    });
}

QString TKroJamShellTree::Path() const
{
    return model_->FilePath(currentIndex());
}

void TKroJamShellTree::SetPath(const QString& value)
{
    // A folder that does not exist leaves the current item as it is.
    const QModelIndex index = model_->IndexOf(value);
    if (!index.isValid())
        return;
    // currentChanged is emitted inside setCurrentIndex, so the flag must stay up until after that
    // call to keep PathChanged quiet.
    settingPath_ = true;
    // Opens the ancestors only; the folder itself stays as it was.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    settingPath_ = false;
}

} // namespace zorvex
