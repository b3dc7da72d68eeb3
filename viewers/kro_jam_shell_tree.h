#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <QTreeView>

#include <memory>
#include <vector>

namespace zorvex {

// The folders of the file system as a tree under the root "/", each folder's subfolders read
// only when it is first opened (names sorted without regard to case). Only folder names are read,
// so a folder of many files opens as quickly as one of few.
class TKroShellTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TKroShellTreeModel(QObject* parent = nullptr);
    ~TKroShellTreeModel() override;

    QString FilePath(const QModelIndex& index) const;
    // The item of a folder, reading the folders on its way: the nearest one listed (hidden folders
    // are not) when the folder itself is not; invalid when it does not exist.
    QModelIndex IndexOf(const QString& path);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Node {
        QString name;
        QString path;
        Node* parent = nullptr;
        int row = 0;
        bool fetched = false;
        std::vector<std::unique_ptr<Node>> children;
    };
    Node* nodeOf(const QModelIndex& index) const;
    void fetch(Node* node, const QModelIndex& index);

    Node root_; // holds the single item "/"
    QIcon folderIcon_;
    QIcon rootIcon_;
};

// The open dialog's folder tree. Choosing a folder raises PathChanged; SetPath shows a folder
// without raising it.
class TKroJamShellTree : public QTreeView {
    Q_OBJECT
public:
    explicit TKroJamShellTree(QWidget* parent = nullptr);

    TKroShellTreeModel* Model() const { return model_; }
    QString Path() const;
    void SetPath(const QString& value);

Q_SIGNALS:
    void PathChanged(const QString& path);

private:
    TKroShellTreeModel* model_;
    bool settingPath_ = false;
};

} // namespace zorvex
