#pragma once

#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/gkernel.h"

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>
#include <vector>

namespace zorvex::test {

struct Pt {
    TDrawAction action;
    double x;
    double y;
};

// A message raised by an engine.
struct Message {
    QString caption;
    QString text;
    TMsgDlgType type;
};

// An on-screen engine with one drawing (C:\Jobs\plan.tif, page 1) and a current cell A1, the
// geometry tolerance the control uses, and its messages recorded.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        engine.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons,
                                    int, TMsgDlgBtn, int& result, TSender) {
            messages.push_back({ caption, text, type });
            result = mrOk;
        };
    }
    void TearDown() override { GKernel::ResetGeomState(); }

    // Imperial measuring at 200 dots per inch with both factors 4 (a quarter inch to the foot).
    void imperial(int units = 1)
    {
        engine.SetUnits(units);
        engine.XRes = 200;
        engine.YRes = 200;
        engine.XAxis()->axUnits = 1;
        engine.YAxis()->axUnits = 1;
        engine.SetAdjFactor(4);
    }

    void kind(TTabletAction k) { engine.SetTabletAction(k); }

    void points(std::initializer_list<Pt> pts)
    {
        TKroPointList* list = engine.CurrentList();
        ASSERT_NE(list, nullptr);
        list->Clear();
        for (const Pt& p : pts)
            list->AddPoint(p.action, { p.x, p.y });
    }

    void rounding(int code, bool up)
    {
        engine.SetRounding(code);
        engine.SetRoundUp(up);
    }

    TKroAdvDrawListOS engine;
    std::vector<Message> messages;
};

} // namespace zorvex::test
