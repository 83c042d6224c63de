/*
 * Drives the sign-up screen through real key and mouse events in a visible window and checks what
 * it shows and which screen it opens. Each test builds its own window, finds widgets by object
 * name and reads the outcome from the navigation stack: depth 2 means a screen was pushed over the
 * first one, which stays at index 0. The server and the locator are shared by the tests and set up
 * once.
 */
#include "app/AppRoot.h"
#include "app/EditableText.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "pages/cadastro/Cadastro.h"
#include "pages/cadastro/CadastroState.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "pages/login/Login.h"
#include "widgets/TextoClicavel.h"

#include "ScriptedServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The caller owns the window and must keep it in a local for as long as it uses pointers to the
// screens inside.
std::unique_ptr<AppRoot> janela() {
    auto root = std::make_unique<AppRoot>([] { return new Cadastro; });
    root->resize(1120, 760);
    root->show();
    return root;
}

// Gives null when no line edit below the screen has that object name, and the callers use the
// result unchecked, so a renamed input crashes the test.
QLineEdit* input(QWidget* tela, const char* nome) {
    return tela->findChild<QLineEdit*>(QString::fromLatin1(nome));
}

}  // namespace

class TstCadastro : public QObject {
    Q_OBJECT
    ScriptedServer server;  // where a screen opened from here would send its requests

private Q_SLOTS:
    void initTestCase() {
        qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
        MessageBar::durationMs = 20;
        setupLocator();
    }

    void passwordsShowOnlyBullets() {
        auto root = janela();
        auto* tela = qobject_cast<Cadastro*>(root->stack()->top());
        QTest::keyClicks(input(tela, "senhaInput"), QStringLiteral("s3nh@"));
        QTest::keyClicks(input(tela, "confirmarSenhaInput"), QStringLiteral("outra"));
        QTest::keyClicks(input(tela, "nomeInput"), QStringLiteral("Ana"));
        // Both passwords have five characters, hence five U+2022 bullets, while the name shows as
        // typed. The state must still hold the real text behind the bullets.
        QCOMPARE(input(tela, "senhaInput")->displayText(), QString(5, QChar(0x2022)));
        QCOMPARE(input(tela, "confirmarSenhaInput")->displayText(), QString(5, QChar(0x2022)));
        QCOMPARE(input(tela, "nomeInput")->displayText(), QStringLiteral("Ana"));
        QCOMPARE(tela->state()->senhaInput->text(), QStringLiteral("s3nh@"));
        QCOMPARE(input(tela, "idGestorInput")->placeholderText(), QStringLiteral("ID/Gestor"));
    }

    void cadastrarOpensTheRegistrationAndSendsNothing() {
        auto root = janela();
        auto* tela = qobject_cast<Cadastro*>(root->stack()->top());
        // The two passwords differ on purpose: the next screen opens all the same, no message is
        // shown, and the first screen keeps its text.
        QTest::keyClicks(input(tela, "senhaInput"), QStringLiteral("a"));
        QTest::keyClicks(input(tela, "confirmarSenhaInput"), QStringLiteral("b"));
        QTest::mouseClick(tela->findChild<QPushButton*>(QStringLiteral("cadastrarButton")), Qt::LeftButton);
        QCOMPARE(root->stack()->depth(), 2);
        QVERIFY(qobject_cast<LocalizacaoCadastro*>(root->stack()->top()));
        QCOMPARE(root->messageBar()->current(), QString());
        QCOMPARE(tela->state()->senhaInput->text(), QStringLiteral("a"));
        QVERIFY(server.requests().isEmpty());
    }

    void theSignInLineOpensALoginWherever_data() {
        QTest::addColumn<QString>("onde");
        QTest::newRow("grey run") << QStringLiteral("inicio");
        QTest::newRow("Entre") << QStringLiteral("fim");
        QTest::newRow("Enter") << QStringLiteral("enter");
        QTest::newRow("Space") << QStringLiteral("espaco");
    }

    void theSignInLineOpensALoginWherever() {
        QFETCH(QString, onde);
        auto root = janela();
        auto* tela = root->stack()->top();
        auto* linha = tela->findChild<TextoClicavel*>(QStringLiteral("entrarLink"));
        QCOMPARE(linha->accessibleName(), QStringLiteral("Já Possui uma conta? Entre"));
        QCOMPARE(linha->focusPolicy(), Qt::StrongFocus);  // reachable with Tab
        if (onde == QLatin1String("inicio")) {
            // The clicks land 4 pixels inside the left and the right edge, so the grey run and the
            // word "Entre" are both tried as part of one clickable line.
            QTest::mouseClick(linha, Qt::LeftButton, {}, QPoint(4, linha->height() / 2));
        } else if (onde == QLatin1String("fim")) {
            QTest::mouseClick(linha, Qt::LeftButton, {}, QPoint(linha->width() - 4, linha->height() / 2));
        } else {
            linha->setFocus();
            QTest::keyClick(linha, onde == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Space);
        }
        QCOMPARE(root->stack()->depth(), 2);
        QVERIFY(qobject_cast<Login*>(root->stack()->top()));
        // Same pointer as before the click: the login was pushed over this screen and did not
        // replace it.
        QCOMPARE(root->stack()->widget(0), tela);
    }
};

QTEST_MAIN(TstCadastro)
#include "tst_cadastro.moc"
