#pragma once

#include "foundation/base_const.h"
#include "tests/test_support.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/open_file_types.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zorvex::test {

// A message the dialog raised through its message event.
struct RaisedMessage {
    QString caption;
    QString text;
    TMsgDlgType type;
};

// An open dialog over a folder of its own, with the control's filter, "All" chosen, and its
// messages collected.
class OpenDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        dialog = std::make_unique<TdlgShellOpenAdv>();
        dialog->SetFilter(QString::fromLatin1(ControlOpenFilter));
        dialog->SetFilterIndex(ControlOpenFilterIndex);
        dialog->SetInitialPath(folder.path());
        dialog->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons,
                                     int, TMsgDlgBtn, int& result, TSender) {
            messages.push_back({ caption, text, type });
            result = mrOk;
        };
    }

    void TearDown() override { dialog.reset(); }

    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Copies a corpus drawing into the folder under a name of the test's choosing.
    QString copyCorpus(const QString& corpus, const QString& name)
    {
        const QString target = file(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(corpusPath(corpus), target)) << corpus.toStdString();
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }

    QString touch(const QString& name, const QByteArray& bytes = "x")
    {
        writeFile(file(name), bytes);
        return file(name);
    }

    // Shows the dialog (not modally) and waits until its folder is listed.
    void showDialog()
    {
        dialog->show();
        waitListed();
    }

    void waitListed()
    {
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::processEvents();
        while (dialog->JamShellList1->Model()->Listing() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Selects a file as a mouse-up in the list does and lets the posted preview run.
    void select(const QString& path)
    {
        waitListed();
        // A file made after the folder was listed shows once the list has caught up.
        if (dialog->JamShellList1->Model()->RowOfName(QFileInfo(path).fileName()) < 0) {
            dialog->JamShellList1->Model()->Refresh();
            waitListed();
        }
        ASSERT_TRUE(dialog->JamShellList1->SelectPath(path)) << path.toStdString();
        dialog->PostPreview();
        QCoreApplication::processEvents();
    }

    // The share of the preview picture that is not the panel's own colour.
    static double inkShare(const QImage& image)
    {
        if (image.isNull())
            return 0;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        const QRgb background = rgb.pixel(rgb.width() - 1, rgb.height() - 1);
        qint64 ink = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                ink += line[x] != background;
        }
        return double(ink) / (qint64(rgb.width()) * rgb.height());
    }

    ScopedDataHome home;
    QTemporaryDir folder;
    std::unique_ptr<TdlgShellOpenAdv> dialog;
    std::vector<RaisedMessage> messages;
};

} // namespace zorvex::test
