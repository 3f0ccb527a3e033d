// The file and font dialogs over Qt's own dialogs, or answered by the
// installed responders.
#include "platform/dialog/file_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/qt_window.h"

namespace plat::dlg {

namespace {

using namespace plat::literals;

std::mutex g_mutex;
FileDialogResponder g_fileResponder;  // guarded by g_mutex
FontDialogResponder g_fontResponder;  // guarded by g_mutex

// The file dialogs open now, the innermost last (GUI thread only).
std::vector<FileDialogWindow*>& OpenFileDialogs() {
  static std::vector<FileDialogWindow*> open;
  return open;
}

// Lists a dialog as open while it runs.
class ListedOpen {
 public:
  explicit ListedOpen(FileDialogWindow& w) : w_(w) { OpenFileDialogs().push_back(&w_); }
  ~ListedOpen() { std::erase(OpenFileDialogs(), &w_); }
  ListedOpen(const ListedOpen&) = delete;
  ListedOpen& operator=(const ListedOpen&) = delete;

 private:
  FileDialogWindow& w_;
};

QString Q(std::string_view cp932) { return QString::fromStdString(text::ToUtf8(cp932)); }
std::string S(const QString& s) { return text::FromUtf8(s.toStdString()); }

// The folder of the last file opened with OK, or saved by its caller, in
// this process (GUI thread only).
std::string& LastFolder() {
  static std::string folder;
  return folder;
}

// Where a dialog opens that its caller sends to no folder of its own: the
// folder of the last file chosen, else the user's documents folder (or,
// while that is missing, the folder that would hold it).
std::string StartFolder(const FileDialogSpec& spec) {
  if (!spec.folder.empty()) return spec.folder;
  if (!LastFolder().empty() && fs::IsDirectory(LastFolder())) return LastFolder();
  const std::string documents = fs::RootFolder(fs::Root::Documents);
  if (fs::IsDirectory(documents)) return documents;
  std::string_view folder = documents;
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return std::string(fs::DirName(folder));
}

}  // namespace

std::string DefaultFileDialogFolder() { return StartFolder(FileDialogSpec{}); }

namespace {

// An open dialog's folder is remembered on OK: the files chosen are there.
// A save dialog's waits for its caller, who knows whether the file could
// be written there (RememberFileFolder).
void RememberFolder(const FileDialogSpec& spec, const FileDialogResult& result) {
  if (spec.open && result.ok && !result.path.empty()) LastFolder() = std::string(fs::DirName(result.path));
}

// The box that tells which chosen names cannot be used: the names as the
// operating system spells them (UTF-8), whole.
std::string UnusableNamesText(const std::vector<std::string>& names) {
  std::string told = text::ToUtf8(
      "次のファイル名には使用できない文字が含まれています。\r\nファイル名を変更してから選択してください。"_sj);
  for (const std::string& name : names) told += "\r\n" + name;
  return told;
}

// The names a name field holds that the system's text (CP932) cannot
// write: a file of such a name could not be opened again by its name.
std::vector<QString> UnwritableNames(const std::vector<QString>& paths) {
  std::vector<QString> out;
  for (const QString& path : paths) {
    bool lossless = true;
    text::FromUtf8(path.toStdString(), &lossless);
    if (!lossless) out.push_back(QString::fromStdString(UnusablePart(path.toStdString())));
  }
  return out;
}

// The chosen name with the default extension when it has none.
// The extension a typed name without one gets: that of the chosen type's
// first pattern when it names one ("*.poix;*.poi" gives ".poix"), as the
// save dialogs of the desktop do; else the caller's default extension.
std::string_view TypeExt(const FileDialogSpec& spec, int type) {
  if (spec.defaultExt.empty() || type < 0 || type >= static_cast<int>(spec.filters.size()))
    return spec.defaultExt;
  std::string_view first(spec.filters[static_cast<std::size_t>(type)].patterns);
  first = first.substr(0, first.find(';'));
  if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && first.find_first_of("*?", 2) == std::string_view::npos)
    return first.substr(1);
  return spec.defaultExt;
}

std::string WithDefaultExt(const std::string& name, std::string_view ext) {
  if (ext.empty() || fs::BaseName(name).find('.') != std::string_view::npos) return name;
  return name + (ext.front() == '.' ? "" : ".") + std::string(ext);
}

// The names of a name field: one name, or, where several files may be
// chosen, the quoted names ("a.csv" "b.csv") as the desktop's dialog lists
// them.
std::vector<std::string> TypedNames(std::string_view field, bool multiple) {
  std::vector<std::string> names;
  if (!multiple || field.find('"') == std::string_view::npos) {
    if (!field.empty()) names.emplace_back(field);
    return names;
  }
  for (std::size_t at = field.find('"'); at != std::string_view::npos; at = field.find('"', at)) {
    const std::size_t end = field.find('"', at + 1);
    if (end == std::string_view::npos) break;
    if (end > at + 1) names.emplace_back(field.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return names;
}

// A typed name against the folder shown; a name that is a path of its own
// stays as it is.
std::string ChosenPath(const std::string& folder, const std::string& name) {
  return !name.empty() && name.front() == '/' ? name : fs::Join(folder, name);
}

// The dialog a responder works: the state of the real one, without a window.
class ModelWindow final : public FileDialogWindow {
 public:
  ModelWindow(const FileDialogSpec& spec, const FileDialogHooks& hooks) : spec_(spec), hooks_(hooks) {
    type_ = std::clamp(spec.filterIndex - 1, 0, std::max(0, static_cast<int>(spec.filters.size()) - 1));
    name_ = spec.fileName;
    folder_ = StartFolder(spec);
  }
  int TypeIndex() const override { return type_; }
  std::string TypeText() const override {
    return type_ < static_cast<int>(spec_.filters.size()) ? spec_.filters[type_].caption : std::string();
  }
  void SetTypeIndex(int index) override { type_ = index; }
  std::string FileName() const override { return name_; }
  void SetFileName(std::string_view name) override { name_ = name; }
  bool FileNameReadOnly() const override { return readOnly_; }
  void SetFileNameReadOnly(bool readOnly) override { readOnly_ = readOnly; }
  std::string Folder() const override { return folder_; }
  void SetFolder(std::string_view folder) override { folder_ = folder; }
  std::vector<std::string> ChosenPaths() const override {
    std::vector<std::string> paths;
    for (const std::string& name : TypedNames(name_, spec_.multiple))
      paths.push_back(ChosenPath(folder_, WithDefaultExt(name, TypeExt(spec_, type_))));
    return paths;
  }
  void SetPattern(std::string_view) override {}
  void ChooseType(int index) override {
    if (index < 0 || index >= static_cast<int>(spec_.filters.size())) return;
    type_ = index;
    if (hooks_.onTypeChange) hooks_.onTypeChange(*this);
  }
  void TypeFileName(std::string_view name) override {
    if (readOnly_) return;
    name_ = name;
    if (hooks_.onFileNameChange) hooks_.onFileNameChange(*this);
  }
  void PressOk() override {
    if (done_ || ChosenPaths().empty()) return;
    // A typed folder is opened, as the desktop's dialog does; the owner's
    // check is for files.
    for (const std::string& name : TypedNames(name_, spec_.multiple)) {
      if (const std::string path = ChosenPath(folder_, name); fs::IsDirectory(path)) {
        folder_ = path;
        name_.clear();
        return;
      }
    }
    if (hooks_.onFileNameOk && !hooks_.onFileNameOk(*this)) return;
    result_.ok = true;
    result_.paths = ChosenPaths();
    result_.path = result_.paths.front();
    result_.filterIndex = type_ + 1;
    done_ = true;
  }
  void Cancel() override { done_ = true; }
  const FileDialogResult& Result() const { return result_; }

 private:
  const FileDialogSpec& spec_;
  const FileDialogHooks& hooks_;
  int type_ = 0;
  std::string name_, folder_;
  bool readOnly_ = false;
  bool done_ = false;
  FileDialogResult result_;
};

// Qt's form of a type: the caption without its own "(...)" part, then the
// patterns separated by spaces in parentheses.
QString FilterText(const FileFilter& f) {
  std::string_view caption = f.caption;
  if (const std::size_t open = caption.rfind('('); open != std::string_view::npos) caption = caption.substr(0, open);
  while (!caption.empty() && caption.back() == ' ') caption.remove_suffix(1);
  QString patterns = Q(f.patterns);
  patterns.replace(';', ' ');
  return Q(caption) + " (" + patterns + ")";
}

// A file's type as a Japanese desktop names it, from the name alone ("CSV
// ファイル", "ファイル フォルダー").
QString TypeTextOf(const QFileInfo& info) {
  if (info.isDir()) return Q("ファイル フォルダー"_sj);
  const QString ext = info.suffix().toUpper();
  return ext.isEmpty() ? Q("ファイル"_sj) : ext + Q(" ファイル"_sj);
}

// The icons and types of the dialog's list from names and kinds alone:
// listing a folder never reads a file. Qt's own provider looks into a
// file whose name does not tell its type, and a special file (/proc/kmsg,
// a device's file under /sys) may never answer, which held the dialog
// and, as it closed, the program. The model asks from its own thread: the
// icons are made beforehand, on the GUI thread.
class NameOnlyIcons final : public QFileIconProvider {
 public:
  NameOnlyIcons()
      : drive_(QFileIconProvider::icon(Drive)),
        folder_(QFileIconProvider::icon(Folder)),
        file_(QFileIconProvider::icon(File)) {
    setOptions(DontUseCustomDirectoryIcons);
  }
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return drive_;
    return info.isDir() ? folder_ : file_;
  }
  QString type(const QFileInfo& info) const override { return TypeTextOf(info); }

 private:
  const QIcon drive_, folder_, file_;
};

// The columns of the dialog's file list as a Japanese desktop tells them,
// the same under every locale: the size in whole kilobytes rounded up
// ("1,234 KB"; none for a folder), the type from the extension ("CSV
// ファイル", "ファイル フォルダー"), the date as numbers.
class FileListColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    switch (index.column()) {
      case 1: return info.isDir() ? QString() : SizeText(info.size());
      case 2: return TypeTextOf(info);
      default: return info.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kHeaders[] = {"名前"_sj, "サイズ"_sj, "種類"_sj, "更新日時"_sj};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
      return Q(kHeaders[section]);
    return QIdentityProxyModel::headerData(section, orientation, role);
  }

 private:
  static QString SizeText(qint64 bytes) {
    std::string digits = std::to_string((std::max<qint64>(bytes, 0) + 1023) / 1024);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return QString::fromStdString(digits + " KB");
  }
};

// The dialog's owner: the window given, else the window the person works
// in, so that a dialog asked without one opens over that window and stands
// for it, not in the middle of the screen.
QWidget* OwnerOf(HWND parent) {
  if (parent != 0) return WidgetOf(parent);
  return QApplication::activeWindow();
}

// Qt's dialog with the owner's notifications.
class QtFileDialog final : public QFileDialog, public FileDialogWindow {
 public:
  // The icons outlive the dialog: its model's thread may use them until
  // the model goes. Qt lists a folder as its dialog is made, before these
  // icons are given: the root folder, which holds no special file, and
  // then the folder to start in.
  QtFileDialog(const FileDialogSpec& spec, const FileDialogHooks& hooks, QAbstractFileIconProvider& icons)
      : QFileDialog(OwnerOf(spec.parent), QString(), QDir::rootPath()),
        spec_(spec),
        hooks_(hooks) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setIconProvider(&icons);
    setProxyModel(new FileListColumns(this));
    // Wide enough that the columns of the list show their texts whole.
    resize(std::max(width(), 800), std::max(height(), 480));
    if (auto* view = findChild<QTreeView*>("treeView"))
      for (int column = 1; column < 4; ++column) view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    setOption(QFileDialog::DontConfirmOverwrite, !spec.overwritePrompt);
    setAcceptMode(spec.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(spec.open ? (spec.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                          : QFileDialog::AnyFile);
    if (!spec.title.empty()) setWindowTitle(Q(spec.title));
    QStringList filters;
    for (const FileFilter& f : spec.filters) filters << FilterText(f);
    setNameFilters(filters);
    SetTypeIndex(std::max(0, spec.filterIndex - 1));
    SetFolder(StartFolder(spec));
    if (!spec.fileName.empty()) selectFile(Q(spec.fileName));
    connect(this, &QFileDialog::filterSelected, this, [this](const QString&) {
      if (hooks_.onTypeChange) hooks_.onTypeChange(*this);
    });
    if (QLineEdit* edit = NameEdit())
      connect(edit, &QLineEdit::textEdited, this, [this](const QString&) {
        if (hooks_.onFileNameChange) hooks_.onFileNameChange(*this);
      });
  }

  int TypeIndex() const override { return static_cast<int>(nameFilters().indexOf(selectedNameFilter())); }
  std::string TypeText() const override {
    const int i = TypeIndex();
    return i >= 0 && i < static_cast<int>(spec_.filters.size()) ? spec_.filters[i].caption : std::string();
  }
  void SetTypeIndex(int index) override {
    if (index >= 0 && index < nameFilters().size()) selectNameFilter(nameFilters().at(index));
  }
  std::string FileName() const override { return NameEdit() ? S(NameEdit()->text()) : std::string(); }
  void SetFileName(std::string_view name) override {
    if (QLineEdit* edit = NameEdit()) edit->setText(Q(name));
  }
  bool FileNameReadOnly() const override { return NameEdit() && NameEdit()->isReadOnly(); }
  void SetFileNameReadOnly(bool readOnly) override {
    if (QLineEdit* edit = NameEdit()) edit->setReadOnly(readOnly);
  }
  std::string Folder() const override { return fs::FromNative(directory().absolutePath().toStdString()); }
  void SetFolder(std::string_view folder) override {
    setDirectory(QString::fromStdString(fs::ToNative(folder)));
  }
  std::vector<std::string> ChosenPaths() const override {
    std::vector<std::string> paths;
    for (const QString& file : ChosenNative()) paths.push_back(fs::FromNative(file.toStdString()));
    return paths;
  }
  // Lists the files of these patterns, as a pattern typed in the name field
  // does: the type list and the chosen type stay as they are.
  void SetPattern(std::string_view patterns) override {
    if (auto* files = findChild<QFileSystemModel*>("qt_filesystem_model")) {
      QStringList list = Q(patterns).split(';', Qt::SkipEmptyParts);
      for (QString& p : list) p = p.trimmed();
      files->setNameFilters(list);
    }
  }
  void ChooseType(int index) override {
    SetTypeIndex(index);
    if (hooks_.onTypeChange) hooks_.onTypeChange(*this);
  }
  void TypeFileName(std::string_view name) override {
    SetFileName(name);
    if (hooks_.onFileNameChange) hooks_.onFileNameChange(*this);
  }
  void PressOk() override { accept(); }
  void Cancel() override {
    cancelled_ = true;
    reject();
  }
  bool Cancelled() const { return cancelled_; }

  void accept() override {
    if (cancelled_) return;
    // Names typed in the name field are what OK takes, also where the list
    // still shows another file chosen: without a choice in the list, Qt's
    // own checks (a file that must exist, a folder to open) see them too.
    if (QLineEdit* edit = NameEdit(); edit != nullptr && !edit->text().trimmed().isEmpty()) {
      for (auto* view : findChildren<QAbstractItemView*>()) {
        if (view->selectionModel() == nullptr) continue;
        const QSignalBlocker quiet(view->selectionModel());
        view->selectionModel()->clearSelection();
      }
    }
    // A typed folder: Qt's dialog opens it; the owner's check is for files.
    bool folder = false;
    for (const QString& file : selectedFiles()) folder = folder || QFileInfo(file).isDir();
    if (!folder && TellUnwritableNames()) return;
    if (!folder && hooks_.onFileNameOk && !hooks_.onFileNameOk(*this)) return;
    QFileDialog::accept();
  }

 private:
  QLineEdit* NameEdit() const { return findChild<QLineEdit*>("fileNameEdit"); }

  // The chosen files as the operating system names them: the names of the
  // name field (quoted where several may be chosen) against the folder
  // shown, or as given where a name is a path of its own; the list's
  // choice where nothing is typed.
  std::vector<QString> ChosenNative() const {
    std::vector<QString> out;
    const QString typed = NameEdit() != nullptr ? NameEdit()->text() : QString();
    if (typed.trimmed().isEmpty()) {
      for (const QString& file : selectedFiles()) out.push_back(file);
      return out;
    }
    for (const std::string& name : TypedNames(typed.toStdString(), spec_.multiple))
      out.push_back(directory().absoluteFilePath(QString::fromStdString(name)));
    return out;
  }

  // A chosen file whose name the system's text cannot write is not taken:
  // it could not be opened again by the name handed on. The person is told,
  // with the names as the list shows them, in a box over this dialog, and
  // the dialog stays open. True when told.
  bool TellUnwritableNames() {
    std::vector<std::string> names;
    for (const QString& name : UnwritableNames(ChosenNative())) names.push_back(name.toStdString());
    if (names.empty()) return false;
    MessageBoxOverWidget(this, spec_.parent, UnusableNamesText(names), S(windowTitle()), MB_OK | MB_ICONWARNING);
    return true;
  }

  const FileDialogSpec& spec_;
  const FileDialogHooks& hooks_;
  bool cancelled_ = false;
};

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<FileFilter> out;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter.size()) {
    const std::size_t bar = filter.find('|', start);
    parts.emplace_back(filter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    out.push_back({parts[i], parts[i + 1]});
  }
  return out;
}

void RememberFileFolder(std::string_view path) {
  if (!path.empty()) LastFolder() = std::string(fs::DirName(path));
}

std::string UnusablePart(std::string_view native) {
  const std::size_t slash = native.find_last_of('/');
  if (slash == std::string_view::npos) return std::string(native);
  bool lossless = true;
  text::FromUtf8(native.substr(0, slash), &lossless);
  return std::string(lossless ? native.substr(slash + 1) : native);
}

void TellUnusableFileNames(HWND owner, const std::vector<std::string>& names, std::string_view caption) {
  if (!names.empty()) MessageBoxUtf8(owner, UnusableNamesText(names), caption, MB_OK | MB_ICONWARNING);
}

void ForgetLastFolderForTest() { LastFolder().clear(); }

void SetFileDialogResponder(FileDialogResponder responder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fileResponder = std::move(responder);
}

bool CancelFileDialogs() {
  const std::vector<FileDialogWindow*> open = OpenFileDialogs();
  for (FileDialogWindow* w : open) w->Cancel();
  return !open.empty();
}

void SetFontDialogResponder(FontDialogResponder responder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fontResponder = std::move(responder);
}

FileDialogResult RunFileDialog(const FileDialogSpec& spec, const FileDialogHooks& hooks) {
  FileDialogResponder responder;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    responder = g_fileResponder;
  }
  if (responder) {
    ModelWindow window(spec, hooks);
    const ListedOpen listed(window);
    if (hooks.onInit) hooks.onInit(window);
    responder(window);
    RememberFolder(spec, window.Result());
    return window.Result();
  }
  NameOnlyIcons icons;
  QtFileDialog dialog(spec, hooks, icons);
  const ListedOpen listed(dialog);
  if (hooks.onInit) hooks.onInit(dialog);
  FileDialogResult result;
  if (ExecCounted(dialog) != QDialog::Accepted || dialog.Cancelled() || dialog.selectedFiles().isEmpty()) return result;
  result.ok = true;
  for (const std::string& path : dialog.ChosenPaths())
    result.paths.push_back(WithDefaultExt(path, TypeExt(spec, dialog.TypeIndex())));
  result.path = result.paths.front();
  result.filterIndex = dialog.TypeIndex() + 1;
  RememberFolder(spec, result);
  return result;
}

bool RunFontDialog(FontChoice& font, HWND parent) {
  FontDialogResponder responder;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    responder = g_fontResponder;
  }
  if (responder) return responder(font);
  QFont initial(Q(font.face));
  initial.setPixelSize(std::max(1, font.height < 0 ? -font.height : font.height));
  initial.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
  initial.setItalic(font.italic);
  QFontDialog dialog(initial, WidgetOf(parent));
  dialog.setOption(QFontDialog::DontUseNativeDialog, true);
  // No effects and no writing-system choice.
  for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
    if (!box->findChildren<QCheckBox*>().isEmpty()) box->hide();
  for (QComboBox* combo : dialog.findChildren<QComboBox*>()) combo->hide();
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->buddy() != nullptr && qobject_cast<QComboBox*>(label->buddy()) != nullptr) label->hide();
  if (ExecCounted(dialog) != QDialog::Accepted) return false;
  const QFont chosen = dialog.selectedFont();
  font.face = S(chosen.family());
  font.height = chosen.pixelSize() > 0 ? -chosen.pixelSize() : -static_cast<int>(chosen.pointSizeF() * 96 / 72 + 0.5);
  font.weight = chosen.bold() ? 700 : 400;
  font.italic = chosen.italic();
  return true;
}

}  // namespace plat::dlg
