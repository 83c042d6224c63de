/*
 * Drives the login screen with simulated keys and clicks inside a real AppRoot, while a scripted
 * local server plays the API. Before each test or data row, `init` registers the services anew
 * against that server; a test then queues its replies, builds a Window and acts on it. Results are
 * read from the navigation stack, the messages shown, the button and the requests the server
 * recorded. Replies arrive through the event loop, so checks that depend on them use the QTRY
 * macros, while plain checks right after a click see the state before any reply. The server is
 * shared by all the tests, so replies must be queued in the order they will be used.
 */
#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "pages/login/Login.h"
#include "pages/login/LoginState.h"
#include "repositories/AuthRepository.h"
#include "services/AuthService.h"
#include "services/StorageService.h"
#include "widgets/CaixaDeTextoPersonalizado.h"
#include "widgets/CircularProgress.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

namespace {

// Both failure tests expect this text in front of the specific error, whether the API refused the
// sign-in or could not be reached.
const QString prefix = QStringLiteral("Erro no login: Exception: Erro na comunicação com a API: ");

// The services as the program registers them, against the API at `url`.
void useApi(const QString& url) {
    // The old services go first, and the address is in the environment before new ones are
    // registered or created. A Window built earlier refers to the old AuthService, so call this
    // only while no Window exists.
    locator().reset();
    qputenv("TUVIRA_API_URL", url.toUtf8());
    setupLocator();
}

// The sign-in requests only: a pushed reservation screen sends its own requests too.
QList<RecordedRequest> signIns(const ScriptedServer& server) {
    // The order of arrival is kept, so `first()` and `last()` on the result mean the oldest and
    // newest sign-in.
    QList<RecordedRequest> result;
    for (const RecordedRequest& request : server.requests()) {
        if (request.target == "/Login") {
            result.append(request);
        }
    }
    return result;
}


// A window with the login screen as its first screen, as the program opens it.
struct Window {
    // Members are initialised in the order of declaration, and `login` is read from `root`, so
    // `root` has to stay above it. The pointer keeps naming the login screen after another screen
    // is pushed over it.
    AppRoot root{[] { return new Login; }};
    Login* login = qobject_cast<Login*>(root.stack()->top());
    QStringList messages;

    Window() {
        // Showing the window at a fixed size gives the widgets their geometry, which the simulated
        // clicks depend on.
        root.resize(1120, 760);
        root.show();
        // Messages are collected as they are announced, so a test can still compare them after the
        // bar has moved on. With `root` as context, the connection ends together with the window.
        QObject::connect(root.messageBar(), &MessageBar::shown, &root,
                         [this](const QString& text) { messages.append(text); });
    }

    LoginState* state() const { return login->state(); }
    CaixaDeTextoPersonalizado* email() const { return child<CaixaDeTextoPersonalizado>("emailInput"); }
    CaixaDeTextoPersonalizado* password() const { return child<CaixaDeTextoPersonalizado>("passwordInput"); }
    QPushButton* eye() const { return child<QPushButton>("visibilityButton"); }
    QPushButton* button() const { return child<QPushButton>("loginButton"); }
    // Found by type alone, so it relies on the button holding a single CircularProgress.
    CircularProgress* progress() const { return button()->findChild<CircularProgress*>(); }
    QLabel* signUp() const { return child<QLabel>("signUpLine"); }

    // The button as it is at rest: the label, no indicator.
    bool buttonAtRest() const {
        // `isHidden()` asks whether the indicator itself was hidden. `!isVisible()` would also be
        // true whenever another screen covers the login, and so would prove nothing after a
        // successful sign-in.
        return !state()->isLoading() && button()->text() == QStringLiteral("Login") && progress()->isHidden();
    }

    template <class T>
    T* child(const char* name) const {
        // The search starts at the login and not at the root, so a widget of the same name on a
        // pushed screen is not picked up. The assertion stops a debug build at a name or type that
        // no longer matches.
        T* found = login->findChild<T*>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }
};

}  // namespace

// Qt Test runs the slots in the order of declaration. Nothing here clears the server's record
// between them, so tests that count sign-ins after the first few take the count beforehand and
// compare the difference.
class TstLogin : public QObject {
    Q_OBJECT
    ScriptedServer server;

private Q_SLOTS:
    void initTestCase() {
        // This is a static member, so one assignment holds for every window of the run.
        MessageBar::durationMs = 30;
        // What the reservation screen pushed after a sign-in loads: no locations.
        server.setDefault(ScriptedResponse::json(200, "[]"));
    }
    // Runs before every data row too. The Window of the previous row was local to its function and
    // is gone by now, so nothing still refers to the services being dropped.
    void init() { useApi(server.baseUrl()); }
    // Drops the services while the application object still exists, rather than when static
    // objects are destroyed.
    void cleanupTestCase() { locator().reset(); }

    // Registering must not create anything; building the login screen must. The "not created"
    // checks therefore have to come before the Window and before any `get`.
    void servicesAreCreatedWithTheLoginScreen() {
        QVERIFY(!locator().isCreated<StorageService>());
        QVERIFY(!locator().isCreated<AuthRepository>());
        QVERIFY(!locator().isCreated<AuthService>());
        Window window;
        QVERIFY(locator().isCreated<StorageService>());
        QVERIFY(locator().isCreated<AuthRepository>());
        QVERIFY(locator().isCreated<AuthService>());
        // Comparing addresses shows that the screen uses the registered instance itself and not
        // one of its own.
        QCOMPARE(&window.state()->authService, &locator().get<AuthService>());
        // The repository's address is the environment value with a slash added at the end.
        QCOMPARE(locator().get<AuthRepository>().url(), server.baseUrl() + QLatin1Char('/'));
    }

    void successPushesTheNextScreenOverTheLogin() {
        // Queued before the click, as otherwise the sign-in could be answered with the default
        // empty list.
        server.enqueue(ScriptedResponse::json(200, R"({"email":"ana@tuvira.com","token":"tok-login"})"));
        Window window;
        // The space in front of the address and the one after the password are deliberate: the
        // request body below must contain both, so neither text is trimmed.
        QTest::keyClicks(window.email(), QStringLiteral(" ana@tuvira.com"));
        QTest::keyClicks(window.password(), QStringLiteral("segredo 1 "));
        QTest::mouseClick(window.button(), Qt::LeftButton);
        // Loading starts within the click itself. The event loop has not run since, so the reply
        // cannot have ended it yet.
        QVERIFY(window.state()->isLoading());

        QTRY_COMPARE(window.root.stack()->top()->objectName(), QStringLiteral("GerenciamentoDeReserva"));
        // The new screen is pushed, not swapped in: the login stays at index 0 and the same object
        // is still there.
        QCOMPARE(window.root.stack()->depth(), 2);
        QCOMPARE(window.root.stack()->widget(0), window.login);
        // An exact count, so it presumes that the tests above sent no sign-in.
        QCOMPARE(signIns(server).size(), 1);
        QCOMPARE(signIns(server).first().body,
                 QByteArray(R"({"email":" ana@tuvira.com","password":"segredo 1 "})"));
        // Beneath, the login keeps its texts and its button is back to "Login".
        QCOMPARE(window.email()->text(), QStringLiteral(" ana@tuvira.com"));
        QCOMPARE(window.state()->passwordInput.text(), QStringLiteral("segredo 1 "));
        QVERIFY(window.buttonAtRest());
        QVERIFY(window.messages.isEmpty());
        // The reservation screen loads the locations at once; let that request land here,
        // not in the next test's script.
        QTRY_COMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().last().target, QByteArray("/Location/list"));
    }

    // `reachable` picks the server: the scripted one, which answers 401, or a port where nothing
    // listens.
    void failureShowsTheMessageAndKeepsTheScreen_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("refusal with error") << true << prefix + QStringLiteral("Exception: Credenciais inválidas");
        QTest::newRow("API unreachable") << false << prefix + QStringLiteral("Conexão recusada pelo servidor da API (Connection refused)");
    }

    void failureShowsTheMessageAndKeepsTheScreen() {
        QFETCH(bool, reachable);
        QFETCH(QString, expected);
        if (!reachable) {
            // Replaces the registration made by `init`, and has to happen before the Window
            // creates its services.
            useApi(testsupport::closedPortUrl());
        }
        // With the API unreachable no reply may be queued, since it would stay in the script and
        // answer a request of a later test.
        if (reachable) {
            server.enqueue(ScriptedResponse::json(401, R"({"error":"Credenciais inválidas"})"));
        }
        Window window;
        QTest::keyClicks(window.email(), QStringLiteral("ana@tuvira.com"));
        QTest::mouseClick(window.button(), Qt::LeftButton);

        QTRY_COMPARE(window.messages, QStringList{expected});
        // The message and the button's return to rest are waited for separately, so the test does
        // not depend on which comes first.
        QTRY_VERIFY(window.buttonAtRest());
        QCOMPARE(window.root.stack()->depth(), 1);
        QCOMPARE(window.email()->text(), QStringLiteral("ana@tuvira.com"));
        // Without a reachable API the server records nothing, and `last()` would give a request of
        // an earlier test.
        if (reachable) {
            // An empty password is sent as it is.
            QCOMPARE(signIns(server).last().body, QByteArray(R"({"email":"ana@tuvira.com","password":""})"));
        }
    }

    // Holding both replies keeps the first attempt open while the second starts. The button stays
    // enabled and each press sends its own request, so two presses give two messages.
    void pressDuringAnAttemptStartsASecondOne() {
        server.enqueue(ScriptedResponse::json(401, R"({"error":"um"})").held());
        server.enqueue(ScriptedResponse::json(401, R"({"error":"dois"})").held());
        Window window;
        const qsizetype before = signIns(server).size();
        QTest::mouseClick(window.button(), Qt::LeftButton);
        // Waits until the first request has reached the server, so the loading look is checked
        // while an attempt is surely pending.
        QTRY_COMPARE(server.heldCount(), 1);
        QVERIFY(window.state()->isLoading());
        QVERIFY(window.progress()->isVisible());
        QVERIFY(window.progress()->isSpinning());
        QCOMPARE(window.button()->text(), QString());
        QVERIFY(window.button()->isEnabled());

        QTest::mouseClick(window.button(), Qt::LeftButton);
        QTRY_COMPARE(server.heldCount(), 2);
        QCOMPARE(signIns(server).size() - before, 2);

        server.releaseHeld();
        QTRY_COMPARE(window.messages.size(), 2);
        // The two replies may finish in either order, so the messages are sorted before comparing:
        // "dois" comes before "um". The parentheses around the expected list keep its comma from
        // splitting the macro's arguments.
        QStringList sorted = window.messages;
        sorted.sort();
        QCOMPARE(sorted, (QStringList{prefix + QStringLiteral("Exception: dois"), prefix + QStringLiteral("Exception: um")}));
        QVERIFY(window.buttonAtRest());
        QVERIFY(!window.progress()->isSpinning());
    }

    // Toggling changes only how the password is displayed. The typed text, the eye's accessible
    // name and its icon are followed through one full cycle, first by mouse and then by keyboard.
    void eyeShowsAndHidesTheSameText() {
        Window window;
        QVERIFY(window.email()->text().isEmpty());
        QVERIFY(window.password()->text().isEmpty());
        QVERIFY(window.buttonAtRest());
        QVERIFY(window.password()->obscured());
        QCOMPARE(window.eye()->accessibleName(), QStringLiteral("Mostrar senha"));
        QCOMPARE(window.eye()->property("iconSource").toString(), QStringLiteral(":/assets/icons/eye.svg"));
        QVERIFY(!window.eye()->icon().isNull());

        QTest::keyClicks(window.password(), QStringLiteral("abc"));
        // Three typed letters show as three bullets, while `text()` would still give "abc".
        QCOMPARE(window.password()->displayText(), QString(3, QChar(0x2022)));
        QTest::mouseClick(window.eye(), Qt::LeftButton);
        QVERIFY(!window.state()->obscurePassword());
        QCOMPARE(window.password()->displayText(), QStringLiteral("abc"));
        QCOMPARE(window.eye()->accessibleName(), QStringLiteral("Ocultar senha"));
        QCOMPARE(window.eye()->property("iconSource").toString(), QStringLiteral(":/assets/icons/eye-off.svg"));

        // Space on the eye has to do the same as a click, so the second toggle also covers
        // keyboard use.
        QTest::keyClick(window.eye(), Qt::Key_Space);
        QVERIFY(window.state()->obscurePassword());
        QCOMPARE(window.password()->displayText(), QString(3, QChar(0x2022)));
        QCOMPARE(window.state()->passwordInput.text(), QStringLiteral("abc"));
        QCOMPARE(window.eye()->accessibleName(), QStringLiteral("Mostrar senha"));
    }

    void signUpLinePushesTheSignUpScreen_data() {
        QTest::addColumn<int>("how");  // 0, 1: click near the left or right end; else the key
        QTest::addColumn<int>("key");
        // The click rows leave `key` at 0, which is not read for them.
        QTest::newRow("click on the grey part") << 0 << 0;
        QTest::newRow("click on Cadastre-se") << 1 << 0;
        QTest::newRow("Enter") << 2 << int(Qt::Key_Return);
        QTest::newRow("Space") << 2 << int(Qt::Key_Space);
    }

    void signUpLinePushesTheSignUpScreen() {
        QFETCH(int, how);
        QFETCH(int, key);
        Window window;
        const qsizetype before = signIns(server).size();
        QTest::keyClicks(window.email(), QStringLiteral("ana@tuvira.com"));
        QLabel* line = window.signUp();
        if (how == 2) {
            QTest::keyClick(line, Qt::Key(key));
        } else {
            const int x = how == 0 ? 6 : line->width() - 6;
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
        }
        // No waiting here: the screen is pushed within the click or key press itself.
        QCOMPARE(window.root.stack()->depth(), 2);
        QCOMPARE(window.root.stack()->top()->objectName(), QStringLiteral("Cadastro"));
        QCOMPARE(window.email()->text(), QStringLiteral("ana@tuvira.com"));
        // Gives a sign-in started by mistake a pass of the event loop before the requests are
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(signIns(server).size(), before);
    }

    // Key_Return is the main key and Key_Enter the one on the keypad; one is tried in each box.
    // Loading would start at once, so `buttonAtRest` already shows an attempt before any request
    // is sent.
    void enterInABoxStartsNoSignIn() {
        Window window;
        const qsizetype before = signIns(server).size();
        QTest::keyClicks(window.email(), QStringLiteral("ana@tuvira.com"));
        QTest::keyClick(window.email(), Qt::Key_Return);
        QTest::keyClicks(window.password(), QStringLiteral("x"));
        QTest::keyClick(window.password(), Qt::Key_Enter);
        QVERIFY(window.buttonAtRest());
        QCoreApplication::processEvents();
        QCOMPARE(signIns(server).size(), before);
        QCOMPARE(window.root.stack()->depth(), 1);
    }

    void keyboardReachesEveryControlInOrder() {
        // Answers the sign-in started at the end, after the walk through the controls.
        server.enqueue(ScriptedResponse::json(401, R"({"error":"x"})"));
        Window window;
        window.root.activateWindow();
        // `focusWidget()` gives a widget only while the window is active, so the Tab walk cannot
        // begin earlier.
        QVERIFY(QTest::qWaitForWindowActive(&window.root));
        window.email()->setFocus();
        const QList<QWidget*> order{window.email(), window.password(), window.eye(), window.button(), window.signUp()};
        // Starts at 1 because the email box has the focus already. Each Tab goes to whichever
        // widget holds it now, so four presses visit the other four controls.
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order.at(i));
        }
        // Enter on the focused button signs in.
        window.button()->setFocus();
        QTest::keyClick(window.button(), Qt::Key_Return);
        QVERIFY(window.state()->isLoading());
        // Waits for the refusal to arrive, so that the attempt ends before the window is
        // destroyed.
        QTRY_COMPARE(window.messages.size(), 1);
        QTRY_VERIFY(window.buttonAtRest());
    }
};

// The widgets need the application object and event loop that this macro sets up, unlike a test of
// plain functions.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
