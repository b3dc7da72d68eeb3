// AutoScale from the control's scale command down to the takeoff window and back: two clicks on a
// known dimension, the distance typed, the dialog showing the measured scale, OK storing it in the
// cell, and a length measured afterwards at that scale.
#include "com_control/zorvex_if_adv.h"
#include "com_control/zorvex_window_digitizer.h"

#include "foundation/adv_message_dialog.h"
#include "foundation/screen_info.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "takeoff_windows/dlg_adv_scale.h"
#include "takeoff_windows/dlg_adv_scale_dist.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "takeoff_windows/kro_adv_digif_osm.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <cmath>
#include <functional>

using namespace zorvex;

namespace {

const QString AutoScaleLineEnd = QStringLiteral("\r\n");

// A project of one drawing, as the host keeps it.
QString projectOf(const QString& File, int Page)
{
    TKroDrawingListOS list;
    list.SetNewDrawingDefaults();
    const QFileInfo info(File);
    list.AddDrawingEntry(info.fileName(), Page, 200, 200, 2548, 3296, list.AddPath(info.absolutePath() + u'/'));
    return QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nLastDrawing=0\r\nDrawingCount=1\r\n"
                          "PathCount=1\r\n//Drawing Data Part 2//\r\n")
        + list.PathData().split(AutoScaleLineEnd, Qt::SkipEmptyParts).value(0) + AutoScaleLineEnd
        + list.getDrawingInfo(0).split(AutoScaleLineEnd).value(0) + AutoScaleLineEnd;
}

// Lines on layer 0 from (0, 0) to (400, 0) and on to (400, 200), inside a frame.
QByteArray knownLinesDxf()
{
    QStringList pairs;
    const auto line = [&](double x1, double y1, double x2, double y2) {
        pairs << QStringLiteral("0") << QStringLiteral("LINE") << QStringLiteral("8") << QStringLiteral("0");
        for (const auto& [code, v] : { std::pair { 10, x1 }, { 20, y1 }, { 11, x2 }, { 21, y2 } })
            pairs << QString::number(code) << QString::number(v, 'g', 17);
    };
    pairs << QStringLiteral("0") << QStringLiteral("SECTION") << QStringLiteral("2") << QStringLiteral("ENTITIES");
    line(0, 0, 400, 0);
    line(400, 0, 400, 200);
    line(-100, -100, 500, -100);
    line(500, -100, 500, 300);
    line(500, 300, -100, 300);
    line(-100, 300, -100, -100);
    pairs << QStringLiteral("0") << QStringLiteral("ENDSEC") << QStringLiteral("0") << QStringLiteral("EOF");
    return (pairs.join(u'\n') + u'\n').toUtf8();
}

class AutoScale : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        makeForm();
    }
    // A control as the host creates it; the one before is released first.
    void makeForm()
    {
        form.reset();
        auto owned = std::make_unique<TZorvexWindowDigitizer>();
        digitizer = owned.get();
        form = std::make_unique<TZorvex_IF_Adv>(std::move(owned));
        form->MessageAnswer = [this](const QString& Caption, const QString& Text, TMsgDlgType, TMsgDlgButtons, int,
                                  TMsgDlgBtn, int& Result, TSender) {
            messages << Caption + u'|' + Text;
            Result = Caption == QLatin1String("Set Drawing Unit") ? unitAnswer : mrOk;
        };
        window = dynamic_cast<TfrmAdvOSTakeoffMulti*>(digitizer->Interface().OSWindow());
        ASSERT_NE(window, nullptr);
        window->resize(1000, 800);
    }
    void TearDown() override
    {
        form.reset();
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    // Clicks drawing point P in the running takeoff window through the drawing pointer: exactly on a
    // raster or PDF page, on the pixel that shows it on a CAD drawing (the window then snaps to the
    // entity's end).
    void clickAt(TKroRealPoint P)
    {
        QString why;
        QObject* pointer = window->findChild<QObject*>(QStringLiteral("ZorvexDrawingPointer"));
        ASSERT_NE(pointer, nullptr);
        // A view that is still being zoomed to full size settles once its events are through.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QMetaObject::invokeMethod(pointer, "clickAt", Qt::DirectConnection, Q_RETURN_ARG(QString, why),
                Q_ARG(double, P.X), Q_ARG(double, P.Y));
            if (why.isEmpty())
                break;
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(why, QString());
    }

    // Runs Command while the windows it opens are answered: the scale dialog (Metric chosen when
    // asked, AutoScale pressed when there is a Distance, what it then shows kept, OK), the takeoff
    // window (Clicks, then Close for a length), the message boxes (OK) and the distance dialog
    // (Distance typed).
    void drive(const std::function<void()>& Command, const std::vector<TKroRealPoint>& Clicks, bool Metric = false,
        const QString& Distance = QString())
    {
        bool clicked = false;
        bool settled = false;
        bool scaled = false;
        // A timer is not fired again while its handler runs, and the handler runs the nested
        // windows: each look is armed anew, before it acts. The pending look dies with its guard.
        QObject guard;
        std::function<void()> poll;
        poll = [&] {
            QTimer::singleShot(5, &guard, poll);
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<TdlgAdvMessage*>(modal)) {
                messages << box->windowTitle() + u'|' + box->Message();
                box->done(mrOk);
            } else if (auto* dist = qobject_cast<TdlgAdvScaleDist*>(modal)) {
                instruction = dist->Instruction();
                dist->numDistance->setText(Distance);
                dist->btnOK->click();
            } else if (auto* dialog = qobject_cast<TdlgAdvScale_base*>(modal); dialog && !scaled) {
                scaled = true;
                if (Metric)
                    dialog->findChild<QAbstractButton*>(QStringLiteral("rbMetric"))->click();
                if (!unitsButton.isEmpty())
                    dialog->findChild<QAbstractButton*>(unitsButton)->click();
                if (!Distance.isEmpty())
                    dialog->btnDigScale->click();
                shownUnits = dialog->Units();
                shownScale = dialog->cmbScale->currentText();
                shownFactor = dialog->lblFactor->text();
                handedFactor = dialog->Factor();
                dialog->btnOK->click();
            } else if (modal == window && !clicked && window->isVisible()
                && window->OSMachine().MouseAction() == osm_Draw) {
                // The window shows its drawing once its first resize has fitted the view.
                if (!settled) {
                    settled = true;
                    return;
                }
                clicked = true;
                for (const TKroRealPoint& p : Clicks)
                    clickAt(p);
                if (window->TabletAction() != taScale)
                    window->actClose->trigger();
            }
        };
        QTimer::singleShot(5, &guard, poll);
        Command();
        EXPECT_EQ(clicked, !Clicks.empty());
    }

    std::unique_ptr<TZorvex_IF_Adv> form;
    TZorvexWindowDigitizer* digitizer = nullptr;
    TfrmAdvOSTakeoffMulti* window = nullptr;
    QStringList messages;
    int unitAnswer = mrYes;
    // The units button the scale dialog is given before AutoScale, when not empty.
    QString unitsButton;
    QString instruction;
    int shownUnits = 0;
    QString shownScale;
    QString shownFactor;
    double handedFactor = 0;
    test::ScopedDataHome home;
    test::ModalWatchdog watchdog { 120000 };
};

TEST_F(AutoScale, AKnownDistanceOnEachKindOfDrawingSetsTheCellsScaleAndTheNextLengthFollowsIt)
{
    const QString dxf = QDir(home.path()).filePath(QStringLiteral("known_lines.dxf"));
    test::writeFile(dxf, knownLinesDxf());
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString pdf = test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"));
    // The known dimension runs from P1 to P2; the length afterwards goes along it and half as far
    // again at a right angle, one and a half times the known distance.
    const struct {
        QString file;
        int page;
        bool metric;
        const char* distance;
        TKroRealPoint p1, p2, p3;
        const char* instruction;
        double length;
    } cases[] = {
        { scan, 0, false, "10", { 400, 400 }, { 800, 400 }, { 800, 600 }, "Enter the distance in feet.", 15 },
        { scan, 0, true, "2.54", { 400, 400 }, { 800, 400 }, { 800, 600 },
            "Enter the distance in meters or millimeters.", 3.81 },
        { pdf, 1, false, "10", { 400, 400 }, { 800, 400 }, { 800, 600 }, "Enter the distance in feet.", 15 },
        { pdf, 1, true, "2.54", { 400, 400 }, { 800, 400 }, { 800, 600 },
            "Enter the distance in meters or millimeters.", 3.81 },
        { dxf, 0, false, "10", { 0, 0 }, { 400, 0 }, { 400, 200 }, "Enter the distance in feet.", 15 },
        { dxf, 0, true, "2.54", { 0, 0 }, { 400, 0 }, { 400, 200 }, "Enter the distance in meters or millimeters.",
            3.81 },
    };
    int row = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(
            QFileInfo(c.file).fileName() + (c.metric ? QStringLiteral(" metric") : QStringLiteral(" imperial"))));
        // The host's road: the project, no cells yet, then a new cell of its own.
        form->SetDefaultData(projectOf(c.file, c.page));
        form->ClearCells();
        form->CellsLoaded();
        form->ApplyDefaults();
        form->SetSRC(QStringLiteral("Sheet1!$C$%1").arg(row++));
        form->SetDrawingData(QString());
        messages.clear();
        instruction.clear();
        int r = 0;
        drive([&] { r = form->digitize_Scale(); }, { c.p1, c.p2 }, c.metric, QString::fromLatin1(c.distance));
        ASSERT_EQ(r, 1) << qPrintable(messages.join(u'\n'));
        EXPECT_EQ(instruction, QString::fromLatin1(c.instruction));

        // The dialog showed what was measured, and OK gave it to the cell.
        const int units = c.metric ? 2 : 1;
        EXPECT_EQ(form->Units(), units);
        EXPECT_EQ(form->Scale(), shownScale);
        EXPECT_NE(form->Scale(), QStringLiteral("1/8\""));
        if (c.file == scan) {
            EXPECT_EQ(form->Scale(), c.metric ? QStringLiteral("1:50") : QStringLiteral("3/16\""));
        }
        EXPECT_DOUBLE_EQ(form->Factor(), handedFactor);
        if (c.file != dxf) {
            int index = -1;
            QString nearest;
            NearestScaleName(units, form->Factor(), nearest, index);
            EXPECT_EQ(form->Scale(), nearest);
            EXPECT_EQ(shownFactor.toDouble(), std::round(form->Factor() * 10000) / 10000) << qPrintable(shownFactor);
        } else {
            // The drawing unit measured: feet to the unit, or units to the metre (through the
            // product's own feet to the metre, a little short of the true one).
            const double known = std::hypot(c.p2.X - c.p1.X, c.p2.Y - c.p1.Y);
            const double distance = QString::fromLatin1(c.distance).toDouble();
            const double unit = c.metric ? known / distance : distance / known;
            EXPECT_NEAR(shownFactor.toDouble(), unit, unit * 1e-5) << qPrintable(shownFactor);
        }

        double length = 0;
        drive([&] { r = form->digitize_ContLen(length); }, { c.p1, c.p2, c.p3 });
        ASSERT_EQ(r, 1) << qPrintable(messages.join(u'\n'));
        EXPECT_NEAR(length, c.length, c.length * 1e-6);
    }
}

TEST_F(AutoScale, ANewCellOpensTheDialogOnItsDrawingsScaleInItsOwnUnitsInTheSessionAndAfterReopening)
{
    // The scan calibrated on C5: a known dimension of 400 pixels (two inches at 200 dpi).
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const TKroRealPoint p1 { 400, 400 }, p2 { 800, 400 }, p3 { 800, 600 };
    const struct {
        bool metric;
        const char* distance;
        int units;
        const char* scale;
        double length;
    } cases[] = {
        { true, "2.54", 2, "1:50", 3.81 },
        { false, "10", 1, "3/16\"", 15 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metric ? "metric" : "imperial");
        makeForm();
        // A project whose own units are the other system's.
        const QString project = projectOf(scan, 0).replace(
            QStringLiteral("Version=3\r\n"), QStringLiteral("Version=3\r\nProjectUnits=%1\r\n").arg(c.metric ? 1 : 2));
        form->SetDefaultHeader(project);
        form->SetDefaultData(project);
        form->ClearCells();
        form->CellsLoaded();
        form->SetSRC(QStringLiteral("Sheet1!$C$5"));
        form->SetDrawingData(QString());
        int r = 0;
        unitsButton = c.metric ? QStringLiteral("rbMetric") : QStringLiteral("rbEnglish");
        drive([&] { r = form->digitize_Scale(); }, { p1, p2 }, false, QString::fromLatin1(c.distance));
        unitsButton.clear();
        ASSERT_EQ(r, 1) << qPrintable(messages.join(u'\n'));
        ASSERT_EQ(form->Scale(), QString::fromUtf8(c.scale));
        const double factor = form->Factor();
        double length = 0;
        drive([&] { r = form->digitize_ContLen(length); }, { p1, p2, p3 });
        ASSERT_EQ(r, 1);
        const QString c5 = form->DrawingData();

        // C6, new in the same session, and C7 after the project and C5 are read back into a new
        // control: the dialog shows the calibrated scale under its own units, and OK keeps it.
        const auto newCellShowsTheScale = [&](const QString& Ref) {
            SCOPED_TRACE(qPrintable(Ref));
            form->SetSRC(Ref);
            form->SetDrawingData(QString());
            shownUnits = 0;
            drive([&] { r = form->digitize_Scale(); }, {});
            ASSERT_EQ(r, 1);
            EXPECT_EQ(shownUnits, c.units);
            EXPECT_EQ(shownScale, QString::fromUtf8(c.scale));
            EXPECT_EQ(shownFactor.toDouble(), std::round(factor * 100) / 100) << qPrintable(shownFactor);
            EXPECT_EQ(handedFactor, factor);
            EXPECT_EQ(form->Units(), c.units);
            EXPECT_EQ(form->Factor(), factor);
            double again = 0;
            drive([&] { r = form->digitize_ContLen(again); }, { p1, p2, p3 });
            ASSERT_EQ(r, 1);
            EXPECT_NEAR(again, c.length, c.length * 1e-9);
        };
        newCellShowsTheScale(QStringLiteral("Sheet1!$C$6"));

        const QString header = form->DefaultHeader();
        const QString saved = header.left(header.indexOf(QLatin1String("DrawingCount=")))
            + QStringLiteral("DrawingCount=1\r\nPathCount=1\r\n//Drawing Data Part 2//\r\n")
            + form->PathData().split(AutoScaleLineEnd, Qt::SkipEmptyParts).value(0) + AutoScaleLineEnd
            + form->getDrawingInfo(0).split(AutoScaleLineEnd).value(0) + AutoScaleLineEnd;
        makeForm();
        form->SetDefaultHeader(saved);
        form->SetDefaultData(saved);
        form->ClearCells();
        form->Append(QStringLiteral("Sheet1!$C$5"), c5);
        form->CellsLoaded();
        newCellShowsTheScale(QStringLiteral("Sheet1!$C$7"));
    }
}

TEST_F(AutoScale, TheCadDialogAppliesTheUnitItShowsAndAsksWhetherAMeasuredUnitIsAMillimetre)
{
    const QString dxf = QDir(home.path()).filePath(QStringLiteral("known_lines.dxf"));
    test::writeFile(dxf, knownLinesDxf());
    const TKroRealPoint p1 { 0, 0 }, p2 { 400, 0 }, p3 { 400, 200 };
    int row = 5;
    const auto newCell = [&] {
        form->SetDefaultData(projectOf(dxf, 0));
        form->ClearCells();
        form->CellsLoaded();
        form->SetSRC(QStringLiteral("Sheet1!$C$%1").arg(row++));
        form->SetDrawingData(QString());
        messages.clear();
    };

    // A first CAD scale with nothing proposed: the dialog's own unit, a foot, is what OK applies.
    newCell();
    int r = 0;
    drive([&] { r = form->digitize_Scale(); }, {});
    ASSERT_EQ(r, 1);
    EXPECT_EQ(shownScale, QStringLiteral("foot"));
    EXPECT_EQ(shownFactor, QStringLiteral("1.0000"));
    EXPECT_EQ(handedFactor, 1200);
    EXPECT_EQ(form->CellScale(), QStringLiteral("foot"));
    double length = 0;
    drive([&] { r = form->digitize_ContLen(length); }, { p1, p2, p3 });
    ASSERT_EQ(r, 1);
    EXPECT_DOUBLE_EQ(length, 600);

    // 400 units measured as 0.4 m: a unit is a millimetre, and the user is asked.
    const QString question = QStringLiteral("Set Drawing Unit|The drawing unit appears to be a millimeter. Press "
                                            "\"Yes\" if you want to set the drawing unit to a millimeter.");
    const struct {
        int answer;
        const char* scale;
        double tolerance;
    } answers[] = {
        // The millimetre's factor carries the product's own feet to the metre (3.280833).
        { mrYes, "millimeter", 1e-5 },
        { mrNo, "unknown", 1e-12 },
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.scale);
        newCell();
        unitAnswer = a.answer;
        drive([&] { r = form->digitize_Scale(); }, { p1, p2 }, true, QStringLiteral("0.4"));
        ASSERT_EQ(r, 1) << qPrintable(messages.join(u'\n'));
        EXPECT_EQ(messages.count(question), 1) << qPrintable(messages.join(u'\n'));
        EXPECT_EQ(shownScale, QString::fromLatin1(a.scale));
        EXPECT_EQ(form->Units(), 2);
        EXPECT_EQ(form->CellScale(), QString::fromLatin1(a.scale));
        drive([&] { r = form->digitize_ContLen(length); }, { p1, p2, p3 });
        ASSERT_EQ(r, 1);
        EXPECT_NEAR(length, 0.6, 0.6 * a.tolerance);
    }
}

} // namespace
