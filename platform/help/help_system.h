#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace zorvex {

// Shows help pages through the desktop's browser. A help file is an HTML file or a folder of HTML
// pages; the page of context number N is "N.html" in that folder (the help file's folder for a
// file), and the contents are the file itself or the folder's "index.html". Without a help file,
// or when it does not exist, every call does nothing and answers false.
class HelpSystem {
public:
    // Opens a URL; the desktop's by default. Tests put their own in its place.
    using Opener = std::function<bool(const QUrl& url)>;
    static void setOpener(Opener opener);

    // The page shown for a context number (0: the contents); empty without a usable help file.
    static QUrl pageUrl(const QString& helpFile, int context);

    static bool showContext(const QString& helpFile, int context);
    static bool showContents(const QString& helpFile);

    // Kept for the callers' show and close sequence; browsers need no session.
    static void initialize(const QString& /*helpFile*/) { }
    static void uninitialize() { }
};

} // namespace zorvex
