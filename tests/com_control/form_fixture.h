#pragma once

#include "com_control/zorvex_if_adv.h"
#include "takeoff_model/drawing_list.h"
#include "tests/test_support.h"

#include <QDir>
#include <QStringList>

#include <deque>
#include <memory>

namespace zorvex::test {

// A message the control showed, as its box would have.
struct ShownMessage {
    QString caption;
    QString text;
    int help = 0;
};

// The takeoff side with the window's commands answered by the test.
class FakeDigitizer : public TZorvexDigitizer {
public:
    std::deque<TZorvexScaleRequest> scaleRequests;
    int scaleResult = 1;
    int scaleUnits = 1;
    QString scaleText = QStringLiteral("1/8\" = 1'-0\"");
    double scaleFactor = 96;

    int browseResult = 0;
    QString browseFile;
    int browsePage = 0;
    int alreadyOpened = -1;

    int areaResult = 1;
    double areaQuantity = 128;
    int areaPoints = 4;
    double areaOrigin = 400;

    int RunScaleDialog(TZorvexScaleRequest& Request) override
    {
        scaleRequests.push_back(Request);
        if (scaleResult == 1 || scaleResult == 4) {
            Request.Units = scaleUnits;
            Request.Scale = scaleText;
            Request.Factor = scaleFactor;
        }
        return scaleResult;
    }
    int BrowseDrawingFile(QString& FileName, int& Page, bool, bool) override
    {
        FileName = browseFile;
        Page = browsePage;
        return browseResult;
    }
    int IsAlreadyOpened(const QString&, int) override { return alreadyOpened; }
    bool Digitize_OpenDrawingFile(const QString&, int) override { return true; }
    // As the window does, the run makes the cell an area and places its points (the cell's
    // bounds following them) before it is ended: one ended with 2 (cancelled) leaves them in the
    // engine.
    int Digitize_Area(double& Area) override
    {
        if (areaResult == 3)
            return 3;
        Engine().SetTabletAction(taArea);
        for (int i = 0; i < areaPoints; ++i)
            Engine().AddPoint(areaOrigin + i * 3, areaOrigin + (i % 7) * 11, i == 0 ? daMove : daLine);
        if (TKroCellListOS* cells = DrawingList().celllist())
            cells->updateMinMax();
        if (areaResult != 1)
            return areaResult;
        Area = areaQuantity;
        return 1;
    }
};

// A project text naming one raster drawing, written with the model's writers.
inline QString projectWithDrawing(const QString& FileName, int Dpi = 200, bool DualScale = false)
{
    TKroDrawingListOS list;
    const int path = list.AddPath(QStringLiteral("/drawings/"));
    list.AddDrawingEntry(FileName, 0, Dpi, Dpi, 17000, 22000, path);
    list.SetDualScale(DualScale);
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nLastDrawing=0\r\nDrawingCount=1\r\n"
                          "PathCount=1\r\n//Drawing Data Part 2//\r\n")
        + list.PathData().split(crlf, Qt::SkipEmptyParts).value(0) + crlf + list.getDrawingInfo(0).split(crlf).value(0)
        + crlf;
}

// A control form with its settings in a fresh folder; messages are recorded and answered from
// a queue (OK when it is empty).
class FormFixture {
public:
    explicit FormFixture(std::unique_ptr<FakeDigitizer> Digitizer = std::make_unique<FakeDigitizer>())
        : fake(Digitizer.get())
    {
        makeForm(std::move(Digitizer));
    }

    void makeForm(std::unique_ptr<FakeDigitizer> Digitizer)
    {
        fake = Digitizer.get();
        form = std::make_unique<TZorvex_IF_Adv>(std::move(Digitizer));
        form->MessageAnswer = [this](const QString& Caption, const QString& Text, TMsgDlgType, TMsgDlgButtons,
                                  int Help, TMsgDlgBtn, int& Result, TSender) {
            messages.push_back({Caption, Text, Help});
            Result = answers.empty() ? mrOk : answers.front();
            if (!answers.empty())
                answers.pop_front();
        };
    }
    // A new form over the same settings folder (the old one saves its settings as it goes).
    void restart()
    {
        form.reset();
        makeForm(std::make_unique<FakeDigitizer>());
    }

    QString dump() const
    {
        QString text;
        for (const ShownMessage& m : messages)
            text += m.caption + QStringLiteral(": ") + m.text + u'\n';
        return text;
    }

    QStringList captions() const
    {
        QStringList list;
        for (const ShownMessage& m : messages)
            list << m.caption;
        return list;
    }

    ScopedDataHome home;
    FakeDigitizer* fake = nullptr;
    std::unique_ptr<TZorvex_IF_Adv> form;
    std::deque<int> answers;
    std::vector<ShownMessage> messages;
};

} // namespace zorvex::test
