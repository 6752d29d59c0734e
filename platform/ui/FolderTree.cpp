/*
 * Shows the file system's folders as a tree, kept in step with an optional drive box. A folder
 * chosen by the user, by setFolder or in the drive box becomes the tree's current index, and that
 * change records the folder for later trees, updates the box and emits folderChanged.
 */
#include "platform/ui/FolderTree.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>

namespace ui {

namespace {

// One value shared by all trees and kept until the program ends.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this))
{
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QString());
    setModel(model_);
    for (int i = 1; i < model_->columnCount(); ++i)
        hideColumn(i);
    setHeaderHidden(true);
    // Must follow setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!current.isValid())
            return;
        const QString path = model_->filePath(current);
        lastFolder() = path;
        showDrive(path);
        emit folderChanged(path);
    });
    // The model reads folders in the background: keep the chosen one in sight once its parents are in.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    });
    // Comes after the connections so that the opening folder is recorded too. Nobody can be
    // connected to folderChanged yet, so the creator reads folder() instead.
    setFolder(startFolder());
}

QString FolderTree::startFolder()
{
    const QString last = lastFolder();
    // A folder deleted since it was shown falls back to home.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

QString FolderTree::folder() const
{
    return currentIndex().isValid() ? model_->filePath(currentIndex()) : QString();
}

void FolderTree::setFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return;
    const QModelIndex index = model_->index(info.absoluteFilePath());
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    expand(index); // its subfolders in view, not only the path to it
    // Setting the same index again raises no currentChanged, so the signal is emitted by hand and
    // callers hear of the folder either way.
    if (index == currentIndex())
        emit folderChanged(model_->filePath(index));
    else
        setCurrentIndex(index);
    scrollTo(index);
}

QComboBox* FolderTree::driveBox()
{
    if (!drives_) {
        drives_ = new QComboBox(parentWidget());
        drives_->setObjectName(QStringLiteral("DriveComboBox1"));
        fillDrives();
        showDrive(folder());
        // activated fires for a user's choice only, so showDrive can set the box without calling
        // setFolder again.
        connect(drives_, &QComboBox::activated, this, [this](int i) { setFolder(drives_->itemData(i).toString()); });
    }
    return drives_;
}

void FolderTree::showDrive(const QString& folder)
{
    if (!drives_)
        return;
    // the volume the folder lies on: the longest root that holds it
    int best = -1, bestLength = -1;
    for (int i = 0; i < drives_->count(); ++i) {
        QString root = drives_->itemData(i).toString();
        // The closing slash stops /mnt/usb from matching a folder under /mnt/usb2.
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        // For /home/u/docs both "/" (length 1) and "/home/u/" (length 8) match, and the longer one
        // is chosen.
        if ((folder + QLatin1Char('/')).startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = int(root.size());
        }
    }
    if (best >= 0)
        drives_->setCurrentIndex(best);
}

void FolderTree::fillDrives()
{
    // The root, the home folder and the volumes a user mounts (USB sticks, network shares).
    QStringList roots{QDir::rootPath(), QDir::homePath()};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString p = v.rootPath();
        if (v.isValid() && v.isReady() &&
            (p.startsWith(QLatin1String("/media/")) || p.startsWith(QLatin1String("/mnt")) ||
             p.startsWith(QLatin1String("/run/media/"))) &&
            !roots.contains(p))
            roots << p;
    }
    // The item's data keeps forward slashes, the form showDrive compares; only the caption is
    // native.
    for (const QString& r : roots)
        drives_->addItem(QDir::toNativeSeparators(r), r);
}

QStringList FolderTree::filesOf(const QString& folder, const QStringList& patterns)
{
    // An empty path would make QDir list the program's current directory.
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace ui
