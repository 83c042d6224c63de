/*
 * Tests the frame around the screens: the navigation stack, the message bar, the text boxes and
 * the side menu. The tests build their own AppRoot or boxes as local objects, so nothing visible
 * passes from one to the next. What they share is set once in initTestCase: the service locator
 * with its token store, and a short message duration. Plain named labels serve as screens, so a
 * test can tell which one is on top.
 */
#include "app/AppRoot.h"
#include "app/EditableText.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"
#include "widgets/AdminScaffold.h"
#include "widgets/AppBarPersonalizado.h"
#include "widgets/CaixaDeTextoCadastro.h"
#include "widgets/CaixaDeTextoPersonalizado.h"

#include "TestSupport.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

namespace {

// The name is both text and objectName, so the screen on top of a stack can be identified. The
// label has no parent: whoever receives it has to take it over.
QWidget* labelled(const QString& name) {
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

}  // namespace

class TstFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // At 50 ms each, both messages of the queue test pass well within the time QTRY waits.
        MessageBar::durationMs = 50;
        locator().registerLazySingleton<StorageService>(
            [] { return std::make_unique<StorageService>(std::make_unique<KeychainStore>()); });
    }

    void pushKeepsScreensBeneathAndNestedRootsHaveTheirOwnStack() {
        AppRoot outer([] { return labelled(QStringLiteral("first")); });
        auto* first = outer.stack()->top();
        auto* inner = new AppRoot([] { return labelled(QStringLiteral("innerFirst")); });
        outer.stack()->push(inner);
        QCOMPARE(outer.stack()->depth(), 2);
        QCOMPARE(outer.stack()->widget(0), first);
        // The lookup finds the nearest enclosing root: the inner screen gets the inner stack and
        // bar, although it also sits inside the outer ones.
        QCOMPARE(NavigationStack::of(inner->stack()->top()), inner->stack());
        QCOMPARE(NavigationStack::of(first), outer.stack());
        QCOMPARE(MessageBar::of(inner->stack()->top()), inner->messageBar());
        QCOMPARE(MessageBar::of(first), outer.messageBar());
    }

    void pushedScreenGivesTheKeyboardToItsFirstControl() {
        AppRoot root([] { return labelled(QStringLiteral("first")); });
        root.show();
        // Only an active window has a focus widget, so the check at the end needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(&root));
        auto* screen = new QWidget;
        new QLabel(QStringLiteral("título"), screen);
        // The label and this disabled box come before the enabled one, and focus must pass over
        // both.
        auto* disabled = new QLineEdit(screen);
        disabled->setEnabled(false);
        auto* input = new QLineEdit(screen);
        auto* layout = new QVBoxLayout(screen);
        layout->addWidget(disabled);
        layout->addWidget(input);
        root.stack()->push(screen);
        QCOMPARE(QApplication::focusWidget(), input);
    }

    void messagesQueueAndFollowOneAnother() {
        AppRoot root([] { return labelled(QStringLiteral("first")); });
        root.resize(800, 600);
        root.show();
        QStringList seen;
        // Connected before the first show, which may announce its message at once.
        connect(root.messageBar(), &MessageBar::shown, this, [&seen](const QString& t) { seen.append(t); });
        root.messageBar()->show(QStringLiteral("um"));
        root.messageBar()->show(QStringLiteral("dois"));
        QCOMPARE(root.messageBar()->current(), QStringLiteral("um"));
        // The message on display is not counted: of the two, only "dois" waits.
        QCOMPARE(root.messageBar()->pending(), 1);
        QVERIFY(root.messageBar()->isVisible());
        QCOMPARE(root.messageBar()->geometry().bottom(), root.rect().bottom());
        QTRY_COMPARE(seen, (QStringList{QStringLiteral("um"), QStringLiteral("dois")}));
        QTRY_VERIFY(root.messageBar()->current().isEmpty());
        QVERIFY(!root.messageBar()->isVisible());
    }

    void inputBoxesKeepTheTextInTheStateAndMaskWithBullets() {
        EditableText value;
        CaixaDeTextoPersonalizado box(QStringLiteral("Senha"), &value, true);
        QCOMPARE(box.width(), 350);
        QTest::keyClicks(&box, QStringLiteral("abc"));
        QCOMPARE(value.text(), QStringLiteral("abc"));
        // Only the display is masked, one bullet for each of the three letters; the state holds
        // the plain text.
        QCOMPARE(box.displayText(), QString(3, QChar(0x2022)));
        box.setObscured(false);
        QCOMPARE(box.displayText(), QStringLiteral("abc"));
        // The link works both ways: clearing the state empties the box.
        value.clear();
        QCOMPARE(box.text(), QString());

        EditableText other;
        other.setText(QStringLiteral("já"));
        CaixaDeTextoCadastro plain(QStringLiteral("Nome"), &other);
        QCOMPARE(plain.size(), QSize(315, 50));
        QCOMPARE(plain.input()->displayText(), QStringLiteral("já"));
        // A second box on the same state; "já" has two characters, hence two bullets.
        CaixaDeTextoCadastro masked(QStringLiteral("Senha"), &other, true);
        QCOMPARE(masked.input()->displayText(), QString(2, QChar(0x2022)));
    }

    void sideMenuPushesOnTheNearestStackAndSignOutRemovesTheToken() {
        StorageService& storage = locator().get<StorageService>();
        // Without a saved token, the check at the end would pass even if signing out removed
        // nothing.
        QVERIFY(!runTask(storage.saveToken(QStringLiteral("tok"))).failed);

        AppRoot root([] { return labelled(QStringLiteral("base")); });
        auto makeScaffold = [] {
            // The extra true on the second entry makes it the one that signs out.
            auto* scaffold = new AdminScaffold(
                QStringLiteral("Título"),
                {{QStringLiteral("Outra"), [] { return labelled(QStringLiteral("outra")); }},
                 {QStringLiteral("Sair"), [] { return labelled(QStringLiteral("login")); }, true}});
            scaffold->setContent(new QLabel(QStringLiteral("conteúdo")));
            return scaffold;
        };
        auto* scaffold = makeScaffold();
        root.stack()->push(scaffold);
        root.resize(900, 700);
        root.show();

        QCOMPARE(scaffold->appBar()->titulo(), QStringLiteral("Título"));
        QCOMPARE(scaffold->appBar()->height(), 56);
        QTest::mouseClick(scaffold->appBar()->menuButton(), Qt::LeftButton);
        QVERIFY(scaffold->menu()->isOpen());
        QCOMPARE(scaffold->menu()->labels(), (QStringList{QStringLiteral("Outra"), QStringLiteral("Sair")}));
        // A click outside the panel closes the menu without a choice.
        QTest::mouseClick(scaffold->menu(), Qt::LeftButton, {}, QPoint(700, 300));
        QVERIFY(!scaffold->menu()->isOpen());
        QCOMPARE(root.stack()->depth(), 2);

        // From the keyboard: Enter on the menu button opens it, Tab stays among the entries,
        // Escape closes it.
        QVERIFY(QTest::qWaitForWindowActive(&root));
        scaffold->appBar()->menuButton()->setFocus();
        QTest::keyClick(scaffold->appBar()->menuButton(), Qt::Key_Return);
        QVERIFY(scaffold->menu()->isOpen());
        auto* entry0 = scaffold->menu()->findChild<QPushButton*>(QStringLiteral("menuEntry0"));
        auto* entry1 = scaffold->menu()->findChild<QPushButton*>(QStringLiteral("menuEntry1"));
        // Opening focuses the first entry, and Tab from the last one wraps round to it, so the
        // keyboard does not wander to the controls behind the menu.
        QCOMPARE(QApplication::focusWidget(), entry0);
        QTest::keyClick(entry0, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), entry1);
        QTest::keyClick(entry1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), entry0);
        QTest::keyClick(entry0, Qt::Key_Escape);
        QVERIFY(!scaffold->menu()->isOpen());

        scaffold->menu()->open();
        // entry0 was found during an earlier opening, so the menu has to keep its buttons while
        // closed.
        QTest::mouseClick(entry0, Qt::LeftButton);
        QCOMPARE(root.stack()->depth(), 3);
        QCOMPARE(root.stack()->top()->objectName(), QStringLiteral("outra"));

        scaffold->menu()->choose(1);
        // Signing out may push its screen later than a plain entry does, hence the wait; once the
        // login screen is there, the token must be gone.
        QTRY_COMPARE(root.stack()->depth(), 4);
        QCOMPARE(root.stack()->top()->objectName(), QStringLiteral("login"));
        // The outer value is the task's result and the inner one the token: the read works but
        // finds none.
        QVERIFY(!runTask(storage.getToken()).value->has_value());
    }
};

QTEST_MAIN(TstFrame)
#include "tst_frame.moc"
