// The main window's start-up, its menus, its help window, and how
// it closes: what each start leads to, what a close does to the exchanges
// still waiting, and the notice when the service does not answer. One
// program at a time per data folder, with its lock where only the member can
// write; a termination signal trips the abort switch without blocking or
// touching errno and reaches the event loop once.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QLocalSocket>
#include <cerrno>
#include <csignal>

#include "fakes/support.h"

#include "app/command_line.h"
#include "app/desktop_proxy.h"
#include "app/document_opener.h"
#include "app/frm_connecting.h"
#include "app/frm_diagnostics.h"
#include "app/main_window_harness.h"
#include "app/quit_on_signals.h"
#include "app/single_instance.h"
#include "app/start_up.h"
#include "documents/frm_cond.h"
#include "help/frm_help.h"
#include "ui/window_roles.h"
#include "viewer/frm_comment.h"

using namespace qvestra;
using namespace qvestra::testing;
using namespace std::string_literals;
using namespace Qt::StringLiterals;
using Claim = qvestra::SingleInstance::Claim;
Q_DECLARE_METATYPE(Claim)

// The friend through which Qt delivers what the desktop does (a close box)
// as spontaneous: defined here, the test can be the desktop.
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event) {
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

namespace {
const QString kMenu = QStringLiteral("http://svc.test/q_vestra/execute.asp?yuzaaidhi=A-12");

// A port on 127.0.0.1 that swallows connection attempts, like a firewall
// that drops packets: its listener's backlog is full and never taken, so
// the system drops every further handshake.
struct SilentPort {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int port = 0;
    SilentPort() {
        sockaddr_in a{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
        socklen_t length = sizeof a;
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), length);
        ::listen(listener, 0);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        ::connect(filler, reinterpret_cast<sockaddr*>(&a), length);
    }
    ~SilentPort() { ::close(filler), ::close(listener); }
};

}  // namespace

class TestFrmQvestra : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // How many exchanges a start makes (the probe, the record, the
    // document, the mirror copies) and where it leads; a status poll after
    // is one more. The menu page lists one document not yet stored.
    void startUp_data() {
        Columns<bool, std::string, int, QString, QString>();
        Row("member", true, "A-12|3\r\n"s, 6, kMenu, "");
        Row("applicant: no mirroring", true, "A-12|1\r\n"s, 3, kMenu, "");
        Row("offline", false, "A-12|3\r\n"s, 2, "file://%1/A-12.html", "");
        Row("offline applicant: refused", false, "A-12|1\r\n"s, 1, "",
            "インターネットが接続されていません！");
        Row("nobody: sign-in", true, ""s, 1, "", "");
        Row("unsafe member ID: sign-in", true, "../A-12|3\r\n"s, 1, "", "");
    }
    void startUp() {
        const auto [online, userFile, exchanges, address, message] =
            Fetch<bool, std::string, int, QString, QString>();
        Harness h(online);
        if (!userFile.empty()) {
            h.WriteUserFile(userFile);
            // A folder an earlier version left open to all is closed.
            std::filesystem::permissions(h.folder, std::filesystem::perms(0755));
        }
        const QString expected =
            QString(address).replace("%1", QString::fromStdString(h.folder.string()));
        h.urls.pages[expected.toStdString()] = "Contents_VALUE\r\nCont;c;/d/c.pdf\r\nContents_End";
        QSignalSpy signIn(h.window.get(), &FrmQvestra::signInRequired);
        h.Load();
        QCOMPARE(h.sockets.connects, exchanges);
        QCOMPARE(signIn.count(), address.isEmpty() && message.isEmpty() ? 1 : 0);
        QCOMPARE(h.messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(h.programEnds, message.isEmpty() ? 0 : 1);
        QCOMPARE(h.window->isVisible(), !address.isEmpty());
        if (!userFile.empty())
            QCOMPARE(std::filesystem::status(h.folder).permissions(), std::filesystem::perms(0700));
        QCOMPARE(h.View().navigated, address.isEmpty() ? QStringList{} : QStringList{expected});
        if (address.isEmpty()) return;
        QVERIFY(h.View().fullScreen && h.window->CurrentSession().online == online);
        QVERIFY(!h.ui().Frame1->isEnabled() && h.Shown(h.ui().Frame2));
        h.window->Menu_E_Base_Click();
        h.steps.Settle();
        QCOMPARE(h.sockets.connects, exchanges + 1);
    }

    // A data folder that is a link (or another user's, see DataFolder::Owner)
    // is refused before anything in it is read or written, and before any
    // exchange.
    void aFolderNotTheMembersIsRefused() {
        Harness h(true);
        QTemporaryDir elsewhere;
        const std::filesystem::path target = elsewhere.path().toStdString();
        WriteFile(target / "qvuser.txt", "A-12|3\r\n");
        std::filesystem::permissions(target, std::filesystem::perms(0755));
        std::filesystem::create_directory_symlink(target, h.folder);
        QSignalSpy signIn(h.window.get(), &FrmQvestra::signInRequired);
        h.Load();
        QCOMPARE(h.messages.shown.size(), 1);
        QVERIFY(h.messages.shown[0].startsWith(u"データフォルダ "_s + h.folder.c_str()));
        QVERIFY(h.programEnds == 1 && signIn.count() == 0 && h.sockets.connects == 0);
        QCOMPARE(FilesIn(target), QStringList{"qvuser.txt"});
        QCOMPARE(std::filesystem::status(target).permissions(), std::filesystem::perms(0755));
    }

    // The command line answers --help (and --version) in the locale's
    // language and refuses everything else, so nothing reaches the engine.
    void commandLine_data() {
        Columns<QStringList, QLocale::Language, int, QString>();
        const auto ja = QLocale::Japanese, en = QLocale::English;
        Row("no argument", QStringList{}, ja, -1, QString());
        Row("help, Japanese", QStringList{"--help"}, ja, 0, u"使い方: qvestra"_s);
        Row("an engine switch", QStringList{"--webEngineArgs", "--remote-debugging-port=9229"}, en,
            2, u"unknown option: --webEngineArgs"_s);
        Row("a word, Japanese", QStringList{"-v", "page"}, ja, 2, u"使えない引数です: page"_s);
    }
    void commandLine() {
        const auto [arguments, language, status, text] =
            Fetch<QStringList, QLocale::Language, int, QString>();
        const auto answer = ReadCommandLine(QStringList{"qvestra"} + arguments, QLocale(language));
        QCOMPARE(answer.run, status < 0);
        if (status < 0) return;
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.error, status != 0);
        QVERIFY2(answer.text.contains(text), qPrintable(answer.text));
    }

    // A screen reader can use every window: each presents itself as a
    // window or a dialog with its title, and every control that takes the
    // keyboard has a name, the panels' hidden buttons and the logo too. With
    // the desktop's text doubled the panels reach past the screen's bottom:
    // the window scrolls, and the last group comes into view. At the usual
    // size nothing scrolls.
    void everyControlHasANameAndLargeTextScrolls_data() {
        Columns<double, bool>();
        Row("the usual size", 96.0, false);
        Row("text doubled", 192.0, true);
    }
    void everyControlHasANameAndLargeTextScrolls() {
        const auto [dpi, scrolls] = Fetch<double, bool>();
        ui::InstallWindowRoles();
        Harness h(true, {"svc.test", 80}, {1280, 800, dpi});
        h.WriteUserFile("A-12|3\r\n");
        h.MenuLists({"Main;G;", "Sub;T1;/d/t1.pdf", "Cont;B;/d/b.pdf", "Cont;C;/d/c.pdf"});
        h.Load();
        auto* area = h.window->findChild<QScrollArea*>();
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        area->ensureWidgetVisible(h.ui().Cmd[2]);
        const QPoint bottom =
            h.ui().Cmd[2]->mapTo(area->viewport(), h.ui().Cmd[2]->rect().bottomRight());
        QVERIFY(area->viewport()->rect().contains(bottom));
        h.ui().Menu_Diagnostics->trigger();
        h.steps.Settle();
        documents::FrmCond progress(ui::TwipScale(15));
        FrmConnecting notice;
        viewer::FrmComment comment(ui::TwipScale(15));
        const auto named = [](QObject* object) {
            const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
            return face != nullptr && !face->text(QAccessible::Name).isEmpty();
        };
        QCOMPARE(QAccessible::queryAccessibleInterface(&progress)->role(), QAccessible::Dialog);
        QCOMPARE(QAccessible::queryAccessibleInterface(&notice)->role(), QAccessible::Dialog);
        QCOMPARE(notice.windowType(), Qt::Dialog);
        for (QWidget* window : QList<QWidget*>{h.window.get(), &progress, &notice, &comment}) {
            QVERIFY2(named(window), qPrintable(window->metaObject()->className()));
            for (QWidget* control : window->findChildren<QWidget*>()) {
                const auto* label = qobject_cast<QLabel*>(control);
                const bool shown = label ? !label->text().isEmpty() || !label->pixmap().isNull()
                                         : control->focusPolicy() != Qt::NoFocus ||
                                               qobject_cast<QProgressBar*>(control);
                if (shown) QVERIFY2(named(control), qPrintable(control->objectName()));
            }
        }
    }

    // 診断情報 tells support what it needs, the data folder's size read off
    // the window's thread, and never the proxy's user or password.
    void diagnosticsForSupport() {
        Harness h(true, {"svc.test", 80, net::HttpProxy{"proxy.test", 3128, "member", "pa55w0rd"}});
        h.WriteUserFile("A-12|3\r\n");
        h.ui().Menu_Diagnostics->trigger();
        QVERIFY(h.window->findChildren<FrmDiagnostics*>().isEmpty());
        h.steps.Settle();
        const auto shown = h.window->findChildren<FrmDiagnostics*>();
        QCOMPARE(shown.size(), 1);
        const QString text = shown[0]->Text();
        for (const char* fact :
             {"http://svc.test/", "proxy.test:3128", "Chrome/102", "（8 バイト）", "the last line"})
            QVERIFY2(text.contains(QString::fromUtf8(fact)), fact);
        QVERIFY(!text.contains("pa55w0rd") && !text.contains("member"));
        shown[0]->close();
        QTRY_VERIFY(h.window->findChildren<FrmDiagnostics*>().isEmpty());
    }

    // 詳細 opens the help window once and brings it forward when asked
    // again; it shows the service's page, offline the installed copy.
    // Closing it deletes it.
    void helpWindow_data() {
        Columns<bool, QString>();
        Row("online", true, "http://svc.test/Q_Vestra/HTML/Help.html");
        Row("offline", false, "file:///usr/share/qvestra/Help.html");
    }
    void helpWindow() {
        const auto [online, address] = Fetch<bool, QString>();
        Harness h(online);
        h.WriteUserFile("A-12|3\r\n");
        h.Load();
        h.ui().Menu_shosai->trigger();
        h.window->activateWindow();
        h.ui().Menu_shosai->trigger();
        QList<QPointer<help::FrmHelp>> helps;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* help = qobject_cast<help::FrmHelp*>(w); help && help->isVisible())
                helps << help;
        QCOMPARE(helps.size(), 1);
        QTRY_COMPARE(QApplication::activeWindow(), helps[0]);
        QCOMPARE(static_cast<FakeWebView*>(helps[0]->WebBrowser)->navigated, QStringList{address});
        helps[0]->CloseButton->click();
        QTRY_VERIFY(helps[0].isNull());
    }

    // The desktop's opener is handed the document, run in its folder, and
    // its exit status is the answer; one that cannot be started is a no.
    void theDesktopsOpenerAnswers_data() {
        Columns<std::string, bool>();
        Row("it opens", "exit 0"s, true);
        Row("it fails", "exit 4"s, false);
        Row("none installed", ""s, false);
    }
    void theDesktopsOpenerAnswers() {
        const auto [script, opens] = Fetch<std::string, bool>();
        QTemporaryDir bin;
        const std::string at = bin.path().toStdString(), opener = at + "/xdg-open";
        if (!script.empty()) {
            WriteFile(opener, "#!/bin/sh\n[ \"$1\" = \"$PWD/a.pdf\" ] || exit 9\n" + script);
            std::filesystem::permissions(opener, std::filesystem::perms(0755));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
        std::optional<bool> answer;
        XdgDocumentOpener().Open(at + "/a.pdf", at, [&answer](bool opened) { answer = opened; });
        qputenv("PATH", path);
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 30000);
        QCOMPARE(*answer, opens);
    }

    // The route the desktop's settings give for the service: a proxy, with
    // its user when its address names one (the proxy end-to-end run's
    // route), or none where no_proxy names the service or the proxy is of a
    // kind the exchanges cannot use.
    void desktopProxy_data() {
        Columns<QByteArray, QByteArray, QString>();
        Row("with a user", "http://u%40x:p%3Aw@proxy.test"_ba, ""_ba, u"proxy.test:80 u@x:p:w"_s);
        Row("no_proxy names its domain", "http://proxy.test:3128"_ba, "localhost,.test"_ba,
            QString());
        Row("a SOCKS proxy", "socks5://proxy.test:1080"_ba, QByteArray(), QString());
    }
    void desktopProxy() {
        const auto [httpProxy, noProxy, route] = Fetch<QByteArray, QByteArray, QString>();
        qputenv("http_proxy", httpProxy);
        qputenv("no_proxy", noProxy);
        const auto proxy = DesktopProxyFor({"svc.test", 80});
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");
        QCOMPARE(proxy ? u"%1:%2 %3:%4"_s.arg(proxy->host.c_str())
                             .arg(proxy->port)
                             .arg(proxy->user.c_str(), proxy->password.c_str())
                       : QString(),
                 route);
    }

    // Closing while an exchange waits on the queue: the program is told to
    // end, and nothing asked for before the close reaches the network after.
    // Closing during the downloads by 終了 is the end-to-end run's too.
    void closingDropsEveryWaitingExchange_data() {
        Columns<int, bool>();
        Row("during the start-up's probe", 0, false);
        Row("during a download", 3, false);
        Row("during a status poll", 6, true);
    }
    void closingDropsEveryWaitingExchange() {
        const auto [steps, poll] = Fetch<int, bool>();
        Harness h(true);
        h.WriteUserFile("A-12|3\r\n");
        h.MenuLists({"Cont;c;/d/c.pdf"});
        h.window->Load();
        QCoreApplication::sendPostedEvents();
        for (int i = 0; i < steps; ++i, QCoreApplication::sendPostedEvents())
            QVERIFY(h.steps.Step());
        if (poll) h.window->Menu_E_Base_Click();
        QVERIFY(h.steps.Waiting() > 0);
        const auto exchanges = h.sockets.connects + h.urls.reads.size();
        h.window->close();
        h.steps.Settle();
        QCOMPARE(h.sockets.connects + h.urls.reads.size(), exchanges);
        QCOMPARE(h.programEnds, 1);
    }

    // A service that swallows packets: after a second a notice says the
    // program is connecting; starting offline from it is at once what a host
    // that cannot be reached leads to: the mirror for a member, the sign-in
    // (whose poll then fails) for nobody, and the probe ends with the choice,
    // long before its own time-out. Closing it ends the program.
    void aSilentServiceGetsTheOfflineChoice_data() {
        Columns<std::string, bool>();
        Row("member chooses offline", "A-12|3\r\n"s, false);
        Row("nobody chooses offline", std::string(), false);
        Row("member closes the notice", "A-12|3\r\n"s, true);
    }
    void aSilentServiceGetsTheOfflineChoice() {
        const auto [record, closeNotice] = Fetch<std::string, bool>();
        // With the program's own exchange thread.
        SilentPort silent;
        Harness h({"", 0, true, silent.port}, record);
        const auto notice = [&h] { return h.window->StartUpSequence().Notice(); };
        QSignalSpy signIn(h.window.get(), &FrmQvestra::signInRequired);
        // Looked at just before the notice's second is up: due timers fire in
        // the order they are due, however late they run.
        bool early = true;
        QTimer::singleShot(StartUp::kNoticeDelayMs - 1, [&] { early = notice() != nullptr; });
        h.window->Load();
        QTRY_VERIFY_WITH_TIMEOUT(notice() != nullptr && notice()->isVisible(), 30000);
        QVERIFY2(!early, "the notice came before its second");
        if (closeNotice) {
            // Time for the notice's timer to fire again: it stays the one
            // notice while the probe goes on.
            const FrmConnecting* shown = notice();
            QTest::qWait(1100);
            QCOMPARE(notice(), shown);
            QCloseEvent closeBox;
            qt_sendSpontaneousEvent(notice()->windowHandle(), &closeBox);
        } else {
            notice()->findChild<QPushButton*>()->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(h.window->isVisible() || signIn.count() == 1 || h.programEnds == 1,
                                 30000);
        bool probeOver = false;
        h.exchanges.Run(
            core::Lane::kShort, this, [] {}, [&probeOver](const auto&) { probeOver = true; });
        QTRY_VERIFY_WITH_TIMEOUT(probeOver, 30000);
        QCOMPARE(h.programEnds, closeNotice ? 1 : 0);
        QCOMPARE(signIn.count(), !closeNotice && record.empty() ? 1 : 0);
        QCOMPARE(h.window->CurrentSession().online, false);
        if (!closeNotice && !record.empty())
            QVERIFY(h.View().navigated.value(0).startsWith(QStringLiteral("file://")));
        QVERIFY(notice() == nullptr || !notice()->isVisible());
    }

    // What a start finds before it: a running first start, asked to come
    // forward; or cases where it cannot run, which tell the member why,
    // naming the lock. A process ID beyond the largest the kernel hands out
    // never runs. An owner that hangs takes no connection: once its queue is
    // full, the start gives up waiting.
    void whatAStartFindsBeforeIt_data() {
        Columns<Claim, bool>();
        Row("a first start that answers", Claim::kOtherRaised, false);
        Row("an owner without its socket", Claim::kOtherSilent, false);
        Row("an owner that hangs", Claim::kOtherSilent, true);
        Row("an owner that died", Claim::kFirst, false);
        Row("no folder for the lock", Claim::kUnavailable, false);
    }
    void whatAStartFindsBeforeIt() {
        const auto [claim, hung] = Fetch<Claim, bool>();
        QTemporaryDir dir;
        const QString folder = claim == Claim::kUnavailable ? "/dev/null/x" : dir.path();
        const QString key = "/home/test/qvestrafolder-" + QUuid::createUuid().toString();
        SingleInstance first(key, folder);
        if (claim == Claim::kOtherRaised) QCOMPARE(first.TryClaim(), Claim::kFirst);
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        QLockFile held(first.LockFile());
        if (claim == Claim::kOtherSilent) QVERIFY(held.tryLock(0));
        QLocalServer hangs;
        QLocalSocket queued;
        if (hung) {
            hangs.setListenBacklogSize(0);
            QVERIFY(hangs.listen(QString(first.LockFile()).replace(".lock", ".socket")));
            queued.connectToServer(hangs.fullServerName());
        }
        if (claim == Claim::kFirst)
            WriteFile(held.fileName().toStdString(),
                      "4194305\nqvestra\n" + QSysInfo::machineHostName().toStdString() + "\n");
        SingleInstance start(key, folder);
        QCOMPARE(start.TryClaim(), claim);
        const QString refusal = ClaimRefusal(claim, start.LockFile());
        QCOMPARE(refusal.isEmpty(), claim == Claim::kFirst || claim == Claim::kOtherRaised);
        QVERIFY(refusal.isEmpty() || refusal.contains(start.LockFile()));
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), claim == Claim::kOtherRaised ? 1 : 0, 30000);
    }

    void signalsTripTheSwitchAndReachTheLoopOnce() {
        const core::AbortSwitch abort;
        int calls = 0;
        QObject context;
        EndOnTerminationSignals(abort, &context, [&] { ++calls; });
        for (int s : {SIGTERM, SIGINT, SIGHUP}) {
            errno = EDOM;
            QCOMPARE(::raise(s), 0);
            QCOMPARE(errno, EDOM);
        }
        QVERIFY(abort.Tripped());
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 30000);
        // Time for a second call, which must not come.
        QTest::qWait(50);
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TestFrmQvestra)
#include "test_frm_qvestra.moc"
