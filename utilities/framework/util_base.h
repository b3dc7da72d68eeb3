#pragma once

#include "utilities/framework/util_adv.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zorvex {

class TdlgShellOpen_R;

// The folder-to-folder batch window of the convert and resize programs: source and target
// folders, a file gauge of four steps per file and Do It / Cancel / Close / Help. A run goes
// BeginRun, then PrepareFile for each file, then FinishRun.
class TfrmUtil_Base : public TfrmUtil_Adv {
    Q_OBJECT
public:
    explicit TfrmUtil_Base(const QString& section, QWidget* parent = nullptr);
    ~TfrmUtil_Base() override;

    QWidget* pnlSetup = nullptr;
    QLineEdit* edtSource = nullptr;
    QLineEdit* edtTarget = nullptr;
    QPushButton* btnSource = nullptr;
    QPushButton* btnTarget = nullptr;
    QWidget* pnlStatus = nullptr;
    QLabel* lblFiles = nullptr;
    QProgressBar* gFiles = nullptr;
    QLineEdit* edtSourceFile = nullptr;
    QLineEdit* edtTargetFile = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* btnConvert = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnHelp = nullptr;
    TdlgShellOpen_R* frmBrowseSource() const { return browseSource_; }

    // Run steps. PrepareFile shows file Index of the list and gives its source path; TargetPath
    // is the program's to compute.
    virtual void BeginRun(bool ShowOperation);
    virtual void PrepareFile(int Index, QString& SourcePath, QString& TargetPath);
    virtual void FinishRun(bool Cancelled, const QString& Title, int ErrorCount);
    virtual void SourceFileChosen(const QString& FileName) = 0;
    // The run button.
    virtual void DoIt() = 0;

    // What the source dialog would hand back: the file, its folder as source and, when none is
    // set, as target too.
    void ChooseSourceFile(const QString& FileName);
    // A source folder without a file chosen in it: the run takes every file the program converts.
    void ChooseSourceFolder(const QString& Folder);
    // The source folder box names a folder; otherwise says what is wrong with it (missing, or not a
    // folder), naming it, and answers false.
    bool CheckSourceFolder();
    // The file chosen as the source, when it is there, is a regular file (or a link to one);
    // otherwise says what it is, naming it, and answers false.
    bool CheckSourceFile();
    void btnSourceClick();
    void btnTargetClick();
    void btnCancelClick();

    const QString& FileName() const { return fileName_; }
    const QString& FileType() const { return fileType_; }
    const QStringList& FileList() const { return fileList_; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    bool Running() const { return running_; }
    const QString& DrawingFilePath() const { return drawingFilePath_; }
    // The last run ended neither cancelled nor with errors.
    bool LastRunSucceeded() const { return lastRunSucceeded_; }

    // The file count shown; the gauge's position and maximum.
    int GaugePosition() const;
    int GaugeMaximum() const;
    // A folder with a trailing separator.
    static QString withSeparator(const QString& folder);
    // Empty when what stands at path is a regular file, a link to one, a folder or nothing at all;
    // else a message naming it and saying what it is ("... is not a regular file: it is a named
    // pipe."). A run reads and writes regular files only: a pipe or a device would hold it or be
    // replaced.
    static QString NotRegularFileText(const QString& path);
    // Something stands at path, even a link that leads nowhere.
    static bool PathTaken(const QString& path);
    // Text shortened with an ellipsis to fit an edit box less 8 pixels.
    static QString fitText(const QLineEdit* edit, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void StyleChanged() override;
    void Restoring(TKroSaver* Sender) override;
    void Saving(TKroSaver* Sender) override;
    // The names of the files of the source folder with one of these suffixes (any case), sorted.
    QStringList listFiles(const QStringList& suffixes) const;

    QString fileName_;
    QString fileType_;
    QStringList fileList_;
    bool cancel_ = false;
    bool btnBusy_ = false;
    bool running_ = false;
    bool lastRunSucceeded_ = false;
    QString publicPath_;
    QString drawingFilePath_;

private:
    void buildControls();
    TdlgShellOpen_R* browseSource_ = nullptr;
};

} // namespace zorvex
