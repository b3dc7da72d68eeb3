/*
 * Paints a logo and runs the modal about dialogs that show it with version texts. An about box's
 * Execute makes a form through the virtual CreateForm, and the base runner then calls InitDialog,
 * which copies the file names and the years into the form before it opens. The form's show event
 * calls ShowVersions, which reads those names, so they must be set by then. Each form class
 * extends LayoutPanels by calling its parent's version first and placing its own widgets from the
 * result.
 */
#include "foundation/adv_about_box.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zorvex {

namespace {

constexpr int kLogoWidth = 303;
constexpr int kLogoHeight = 300;

QString unknownIfEmpty(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

void paintCrosshair(QPainter& p, const QPointF& at)
{
    p.save();
    p.setPen(QPen(QColor(0xB3, 0x26, 0x1E), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 7, 7);
    p.drawLine(at + QPointF(-13, 0), at + QPointF(-3, 0));
    p.drawLine(at + QPointF(3, 0), at + QPointF(13, 0));
    p.drawLine(at + QPointF(0, -13), at + QPointF(0, -3));
    p.drawLine(at + QPointF(0, 3), at + QPointF(0, 13));
    p.restore();
}

void paintSheet(QPainter& p)
{
    // The sheet, slightly turned, with its shadow.
    p.save();
    // The origin moves to the sheet's centre before the turn, so the sheet rotates about its own
    // middle; 151.5 is half of the 303 design width.
    p.translate(151.5, 104);
    p.rotate(-3.5);
    const QRectF sheet(-104, -78, 208, 156);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(sheet.translated(4, 5), 2, 2);
    p.setBrush(QColor(0xF8, 0xF5, 0xEC));
    p.drawRoundedRect(sheet, 2, 2);

    // Title block strip at the right of the sheet.
    p.setPen(QPen(QColor(0x9A, 0xA3, 0xAB), 0.8));
    p.drawLine(QPointF(70, -70), QPointF(70, 70));
    for (double y : { 34.0, 48.0, 60.0 })
        p.drawLine(QPointF(70, y), QPointF(98, y));

    // A floor plan: outer walls and rooms.
    const QPointF origin(-92, -62);
    p.translate(origin);
    QPen wall(QColor(0x33, 0x3A, 0x42), 2.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(wall);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, 150, 124));
    wall.setWidthF(1.6);
    p.setPen(wall);
    p.drawLine(QPointF(62, 0), QPointF(62, 48));
    p.drawLine(QPointF(62, 66), QPointF(62, 124));
    p.drawLine(QPointF(62, 78), QPointF(150, 78));
    p.drawLine(QPointF(0, 70), QPointF(40, 70));
    // A door swing.
    p.setPen(QPen(QColor(0x6B, 0x74, 0x7D), 0.8));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
    // 36-unit square is centred on (62, 66), the lower end of the gap in the wall, so the quarter
    // circle of radius 18 runs from (62, 48), the gap's upper end, to (44, 66).
    p.drawArc(QRectF(44, 48, 36, 36), 90 * 16, 90 * 16);

    // The area taken off: the L-shaped room, tinted.
    QPolygonF area;
    area << QPointF(62, 0) << QPointF(150, 0) << QPointF(150, 78) << QPointF(100, 78) << QPointF(100, 40)
         << QPointF(62, 40);
    p.setPen(QPen(QColor(0xE8, 0x73, 0x0C), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xFF, 0x8C, 0x1A, 95));
    p.drawPolygon(area);

    // A run of lengths along the lower rooms, with its vertices.
    QPolygonF run;
    run << QPointF(6, 118) << QPointF(6, 78) << QPointF(56, 78) << QPointF(56, 118);
    p.setPen(QPen(QColor(0x1F, 0x9D, 0x55), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(run);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x9D, 0x55));
    for (const QPointF& v : run)
        p.drawEllipse(v, 2.6, 2.6);

    // Counts: fixtures marked with a circled cross.
    p.setPen(QPen(QColor(0x1B, 0x5F, 0xC9), 1.4));
    for (const QPointF& c : { QPointF(82, 100), QPointF(112, 100), QPointF(142, 100), QPointF(22, 30) }) {
        p.setBrush(QColor(0x1B, 0x5F, 0xC9, 60));
        p.drawEllipse(c, 5.5, 5.5);
        p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
        p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
    }

    // The measuring cursor on a corner of the area.
    paintCrosshair(p, QPointF(100, 78));

    // A dimension above the plan.
    p.setPen(QPen(QColor(0x55, 0x5E, 0x68), 0.8));
    p.drawLine(QPointF(0, -7), QPointF(150, -7));
    for (double x : { 0.0, 150.0 }) {
        p.drawLine(QPointF(x, -10), QPointF(x, -4));
        p.drawLine(QPointF(x - 2.5, -4.5), QPointF(x + 2.5, -9.5));
    }
    p.restore();
}

} // namespace

QSize AboutLogoDesignSize()
{
    return QSize(kLogoWidth, kLogoHeight);
}

void PaintAboutLogo(QPainter& painter, const QRectF& target)
{
    QPainter& p = painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(target.topLeft());
    // Everything below is drawn in the 303 by 300 design space; width and height scale separately,
    // so a target of another shape stretches the logo.
    p.scale(target.width() / kLogoWidth, target.height() / kLogoHeight);

    // Blueprint ground with a faint grid.
    const QRectF ground(0, 0, kLogoWidth, kLogoHeight);
    QLinearGradient sky(ground.topLeft(), ground.bottomLeft());
    sky.setColorAt(0, QColor(0x12, 0x3F, 0x66));
    sky.setColorAt(1, QColor(0x0B, 0x2A, 0x45));
    QPainterPath frame;
    frame.addRoundedRect(ground, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawPath(frame);
    // The clip keeps the grid lines from showing outside the rounded corners; it holds for the
    // sheet and the text too, until restore().
    p.setClipPath(frame);
    p.setPen(QPen(QColor(255, 255, 255, 20), 0.7));
    for (int x = 12; x < kLogoWidth; x += 12)
        p.drawLine(QPointF(x, 0), QPointF(x, kLogoHeight));
    for (int y = 12; y < kLogoHeight; y += 12)
        p.drawLine(QPointF(0, y), QPointF(kLogoWidth, y));

    paintSheet(p);

    // The name, its Z in the takeoff orange, and the line beneath.
    QFont name(QStringLiteral("Liberation Sans"));
    // Pixel sizes here are design units, because the painter is already scaled; the metrics below
    // are measured in the same units.
    name.setPixelSize(44);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(name);
    const QString rest = QStringLiteral("orvex");
    const QFontMetricsF nameMetrics(name);
    const double zWidth = nameMetrics.horizontalAdvance(QStringLiteral("Z"));
    const double width = zWidth + nameMetrics.horizontalAdvance(rest);
    // The two parts are centred as one word: advances of 30 and 123, say, give left = (303 - 153)
    // / 2 = 75, and the second part starts at 105.
    const double left = (kLogoWidth - width) / 2;
    const double baseline = 250;
    p.setPen(QColor(0xFF, 0x9A, 0x2E));
    p.drawText(QPointF(left, baseline), QStringLiteral("Z"));
    p.setPen(Qt::white);
    p.drawText(QPointF(left + zWidth, baseline), rest);

    QFont tag(QStringLiteral("Liberation Sans"));
    tag.setPixelSize(13);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    p.setFont(tag);
    p.setPen(QColor(0xB9, 0xD6, 0xEA));
    p.drawText(
        QRectF(0, 260, kLogoWidth, 22), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("ON-SCREEN TAKEOFF"));
    p.restore();
}

// ---------------------------------------------------------------------------------------------

TKroAboutLogo::TKroAboutLogo(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("imgLogo"));
    resize(sizeHint());
}

QSize TKroAboutLogo::sizeHint() const
{
    return QSize(ScaleToScreen(kLogoWidth), ScaleToScreen(kLogoHeight));
}

void TKroAboutLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintAboutLogo(p, rect());
}

void TKroAboutLogo::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (OnDoubleClick)
        OnDoubleClick(this);
}

// ---------------------------------------------------------------------------------------------

TKroAdvAbout_Base_Dlg::TKroAdvAbout_Base_Dlg(QWidget* parent)
    : TdlgAdvBaseNP(parent)
{
    setObjectName(QStringLiteral("KroAdvAbout_Base_Dlg"));
    setWindowTitle(QStringLiteral("About"));
    PosSaver->SetApplicationCenter(true);
    // The base form resizes a fixed dialog to these defaults when its stored width differs, so
    // they must match the size passed to resize() below.
    PosSaver->DefaultWidth = 367;
    PosSaver->DefaultHeight = 531;

    pnlAbout = new TKroAdvGroupBox(pnlDlgMain);
    pnlAbout->setObjectName(QStringLiteral("pnlAbout"));
    imgLogo = new TKroAboutLogo(pnlAbout);
    lblVersion = new TKroAdvLabel(pnlAbout);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    lblCopyright = new TKroAdvLabel(pnlAbout);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblCopyright->setWordWrap(true);
    SetCopyRight(QString());

    resize(ScaleToScreen(367), ScaleToScreen(531));
    LayoutPanels();
}

void TKroAdvAbout_Base_Dlg::SetCopyRight(const QString& years)
{
    lblCopyright->setText(QStringLiteral("Copyright \u00A9 Kelvane ") + years);
}

QString TKroAdvAbout_Base_Dlg::BuildBitness()
{
    // The pointer size is fixed when the program is compiled, so a 32-bit build on a 64-bit system
    // still reports 32. The leading space lets the text follow a version directly.
    return sizeof(void*) == 8 ? QStringLiteral(" (64bit)") : QStringLiteral(" (32bit)");
}

// A failed read and an empty version number both end as "unknown"; exceptions of other types pass
// on to the caller.
QString TKroAdvAbout_Base_Dlg::ProductVersionOf(const QString& fileName)
{
    TKroGetVersionInfo reader;
    reader.SetFileName(fileName);
    try {
        reader.Execute();
    } catch (const eGetVerException&) {
        return QStringLiteral("unknown");
    }
    return unknownIfEmpty(reader.ProdVerNum());
}

QString TKroAdvAbout_Base_Dlg::FileVersionOf(const QString& fileName)
{
    TKroGetVersionInfo reader;
    reader.SetFileName(fileName);
    try {
        reader.Execute();
    } catch (const eGetVerException&) {
        return QStringLiteral("unknown");
    }
    return unknownIfEmpty(reader.FileVerNum());
}

void TKroAdvAbout_Base_Dlg::ShowVersions()
{
    lblVersion->setText(ProductVersionOf(ExeName) + BuildBitness());
}

void TKroAdvAbout_Base_Dlg::showEvent(QShowEvent* event)
{
    ShowVersions();
    TdlgAdvBaseNP::showEvent(event);
    // Comes after the base handler, which restores the stored placement, so that the restore
    // cannot replace the state set here.
    PosSaver->SetWindowState(wsNormal);
}

int TKroAdvAbout_Base_Dlg::contentBottom() const
{
    // QRect::bottom() is the last row inside the rectangle, so one more gives the first free row:
    // top 352 and height 34 give bottom 385 and the result 386.
    return lblCopyright->geometry().bottom() + 1;
}

void TKroAdvAbout_Base_Dlg::LayoutPanels()
{
    // The base version sizes pnlDlgMain, which the sums below read, and puts the buttons in the
    // corner, from where they are moved again.
    TdlgAdvBaseNP::LayoutPanels();
    if (!pnlAbout)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const QRect main = pnlDlgMain->rect();
    const int gap = s(8);
    // The framed panel is centred above the buttons; Cancel ends at its right edge and OK four
    // pixels left of its middle.
    const int buttonsTop = main.height() - btnCancel->height() - gap;
    // At 96 pixels per inch in a 367 by 531 form with 33-pixel-high buttons, buttonsTop is 490 and
    // the panel gets min(335, 351) = 335 by 490 - 16 - 8 = 466.
    const QSize panel(qMin(s(335), main.width() - 2 * gap), buttonsTop - s(16) - gap);
    pnlAbout->setGeometry((main.width() - panel.width()) / 2, s(16), panel.width(), panel.height());
    const QRect frame = pnlAbout->geometry();
    // right() is the last column inside, hence the + 1: a panel at 16, 335 wide, ends before 351,
    // so a 72-wide Cancel goes to 279 and OK to 16 + 167 - 4 - 72 = 107.
    btnCancel->move(frame.right() + 1 - btnCancel->width(), buttonsTop);
    btnOK->move(frame.left() + frame.width() / 2 - s(4) - btnOK->width(), buttonsTop);

    const QSize logo = imgLogo->sizeHint();
    imgLogo->setGeometry((panel.width() - logo.width()) / 2, s(16), logo.width(), logo.height());
    const int inner = panel.width() - 2 * s(16);
    lblVersion->setGeometry(s(16), imgLogo->geometry().bottom() + s(12), inner, s(20));
    lblCopyright->setGeometry(s(16), lblVersion->geometry().bottom() + s(6), inner, s(34));
}

// ---------------------------------------------------------------------------------------------

TVokAdvAbout_Dlg::TVokAdvAbout_Dlg(QWidget* parent)
    : TKroAdvAbout_Base_Dlg(parent)
{
    setObjectName(QStringLiteral("VokAdvAbout_Dlg"));
    const auto label = [this](const char* name, Qt::Alignment align) {
        auto* l = new TKroAdvLabel(pnlAbout);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(align | Qt::AlignVCenter);
        l->hide();
        return l;
    };
    lblVersionName1 = label("lblVersionName1", Qt::AlignRight);
    lblVersionValue1 = label("lblVersionValue1", Qt::AlignLeft);
    lblVersionName2 = label("lblVersionName2", Qt::AlignRight);
    lblVersionValue2 = label("lblVersionValue2", Qt::AlignLeft);
    // The base constructor could only reach its own LayoutPanels, so the new labels need this
    // second pass.
    LayoutPanels();
}

void TVokAdvAbout_Dlg::ShowVersions()
{
    TKroAdvAbout_Base_Dlg::ShowVersions();
    // A program file is named with its version; Linux programs mostly carry no extension.
    bool programLine = false;
    if (!XLAName.isEmpty()) {
        const QFileInfo addIn(XLAName);
        const QString ext = addIn.suffix().toUpper();
        // An add-in such as "tool.xlam" is named by its type, "XLAM Version:", with the text the
        // host gave; "tool.exe" or "tool" is named by its file name, and its version is read from
        // the file.
        if (!ext.isEmpty() && ext != QLatin1String("EXE")) {
            lblVersionName1->setText(ext + QStringLiteral(" Version:"));
            lblVersionValue1->setText(XLAVersion);
        } else {
            programLine = true;
            lblVersionName1->setText(addIn.fileName() + QStringLiteral(" Ver:"));
            lblVersionValue1->setText(FileVersionOf(XLAName));
        }
        lblVersionName1->show();
        lblVersionValue1->show();
    }
    if (!ExeName.isEmpty()) {
        const QFileInfo control(ExeName);
        const QString ext = control.suffix().toUpper();
        // The condition is the whole of programLine || ext.isEmpty(). After a program line both
        // lines use file names: "control.ocx" gives "control.ocx Ver:", otherwise "OCX Version:".
        lblVersionName2->setText(programLine || ext.isEmpty() ? control.fileName() + QStringLiteral(" Ver:")
                                                              : ext + QStringLiteral(" Version:"));
        // The reader gets no file name here, so ExeName decides only the line's name and whether
        // it appears.
        lblVersionValue2->setText(TKroGetVersionInfo().InstanceVerNum());
        lblVersionName2->show();
        lblVersionValue2->show();
    }
}

void TVokAdvAbout_Dlg::LayoutPanels()
{
    // contentBottom() reads the label that the base version has just placed, so this call must
    // come first.
    TKroAdvAbout_Base_Dlg::LayoutPanels();
    if (!lblVersionName1)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const int middle = pnlAbout->width() / 2;
    int top = contentBottom() + s(10);
    for (auto [name, value] :
        { std::pair { lblVersionName1, lblVersionValue1 }, std::pair { lblVersionName2, lblVersionValue2 } }) {
        // Names end 3 pixels left of the middle and values start 3 right of it. For a 335-wide
        // panel the middle is 167: the name spans 16 to 164 and the value 170 to 319.
        name->setGeometry(s(16), top, middle - s(16) - s(3), s(20));
        value->setGeometry(middle + s(3), top, pnlAbout->width() - middle - s(3) - s(16), s(20));
        top += s(22);
    }
}

// ---------------------------------------------------------------------------------------------

TKroAdvAboutBox_Base::TKroAdvAboutBox_Base(QWidget* owner)
    : TKroAdvBaseDlgNP(owner)
{
    Caption = QStringLiteral("About");
}

std::unique_ptr<TKroAdvAbout_Base_Dlg> TKroAdvAboutBox_Base::CreateForm()
{
    return std::make_unique<TKroAdvAbout_Base_Dlg>(Owner());
}

void TKroAdvAboutBox_Base::InitDialog()
{
    TKroAdvAbout_Base_Dlg* form = Dialog();
    if (!form)
        return;
    // The box replaces the picture as the sender. OnDoubleClick is looked up at the click, so a
    // handler set after this still counts.
    form->imgLogo->OnDoubleClick = [this](TSender) {
        if (OnDoubleClick)
            OnDoubleClick(this);
    };
    form->ExeName = ExeName;
    form->XLAName = XLAName;
    form->SetCopyRight(CopyRight);
    TKroAdvBaseDlgNP::InitDialog();
}

bool TKroAdvAboutBox_Base::Execute()
{
    SetForm(CreateForm());
    // Execute_Int can rethrow an error kept by the form; the destructor releases the form on that
    // path as well.
    struct Free {
        TKroAdvAboutBox_Base* dlg;
        ~Free() { dlg->ReleaseForm(); }
    } free { this };
    Execute_Int();
    return true;
}

void TVokAdvAboutBox::InitDialog()
{
    // A form of another class is passed over and gets only the shared settings.
    if (auto* form = dynamic_cast<TVokAdvAbout_Dlg*>(Dialog()))
        form->XLAVersion = XLAVersion;
    TKroAdvAboutBox_Base::InitDialog();
}

std::unique_ptr<TKroAdvAbout_Base_Dlg> TVokAdvAboutBox::CreateForm()
{
    return std::make_unique<TVokAdvAbout_Dlg>(Owner());
}

} // namespace zorvex
