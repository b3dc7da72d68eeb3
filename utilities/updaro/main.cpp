#include "utilities/updaro/frm_update.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Updaro"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    zorvex::TForm1 form(arguments);
    form.show();
    return QApplication::exec();
}
