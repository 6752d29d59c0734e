#pragma once
#include <QStringList>
#include <QTreeView>

class QComboBox;
class QFileSystemModel;

namespace ui {

// The drive and folder lists of a page that picks a file: the folders of the file system as a
// tree, opened at the folder shown last in this run of the program (the user's home at first), and
// a drive box of the mounted volumes. Moving through the tree by mouse or keyboard tells the new
// folder at once.
class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget* parent = nullptr);

    QString folder() const;
    // Opens the tree down to the folder and selects it; a folder that does not exist is ignored.
    void setFolder(const QString& path);
    // The drive box that goes with the tree (made on first use; owned by the tree's parent).
    QComboBox* driveBox();

    // Where a new tree opens: the last folder shown, or the user's home.
    static QString startFolder();
    // The files of the folder matching the patterns (letter case ignored), by name.
    static QStringList filesOf(const QString& folder, const QStringList& patterns);

signals:
    void folderChanged(const QString& folder);

private:
    void fillDrives();
    void showDrive(const QString& folder);
    QFileSystemModel* model_;
    QComboBox* drives_ = nullptr;
};

} // namespace ui
