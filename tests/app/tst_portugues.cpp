// The program's Portuguese: counts in the right number, and the toolkit's own texts
// (context menus, standard buttons) translated.
#include "app/TraducoesDoQt.h"
#include "core/Plural.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

class TstPortugues : public QObject {
    Q_OBJECT

private slots:
    // Runs before any widget is created; the menu and button tests depend on these translations.
    void initTestCase() { QVERIFY(TraducoesDoQt::instalar(*QCoreApplication::instance())); }

    void contagens_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero is plural") << qint64(0) << QStringLiteral("0 alterações pendentes");
        QTest::newRow("one") << qint64(1) << QStringLiteral("1 alteração pendente");
        QTest::newRow("two") << qint64(2) << QStringLiteral("2 alterações pendentes");
        // Four digits are already grouped, which some locales leave alone until there are five.
        QTest::newRow("thousands grouped by dots")
            << qint64(1000) << QStringLiteral("1.000 alterações pendentes");
        QTest::newRow("millions") << qint64(1234567) << QStringLiteral("1.234.567 alterações pendentes");
        // The singular goes by magnitude, so -1 takes the same form as 1.
        QTest::newRow("minus one") << qint64(-1) << QStringLiteral("-1 alteração pendente");
    }

    void contagens() {
        QFETCH(qint64, n);
        QFETCH(QString, texto);
        // Both forms are passed as whole phrases, because noun and adjective change together.
        QCOMPARE(Plural::frase(n, QStringLiteral("%n alteração pendente"),
                               QStringLiteral("%n alterações pendentes")),
                 texto);
    }

    // "%n" is the count; other places are left to QString::arg.
    void segundaContagem() {
        // The total fills %n first and comes out as 1.000; %1 survives that step and then takes
        // the 312.
        QCOMPARE(Plural::frase(1000, QStringLiteral("Enviando %1 de %n"), QStringLiteral("Enviando %1 de %n"))
                     .arg(Plural::numero(312)),
                 QStringLiteral("Enviando 312 de 1.000"));
    }

    // The menu that a right click on a text box opens, as the administrator sees it.
    void menuDeContextoEmPortugues() {
        QLineEdit caixa;
        caixa.setText(QStringLiteral("texto"));
        caixa.selectAll();
        caixa.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caixa));
        // Built by hand and sent straight to the box, with the point given both within the box and
        // on the screen.
        QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(5, 5), caixa.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&caixa, &clique);
        // The line edit opens its menu without blocking, so sendEvent has already returned and the
        // menu is the active popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList textos;
        for (QAction* acao : menu->actions()) {
            // A menu text has an & before its access key and may have the shortcut after a tab:
            // "&Copiar\tCtrl+C" is compared as "Copiar".
            textos.append(acao->text().remove(u'&').section(u'\t', 0, 0));
        }
        // Closed before the checks, since a failing check leaves the function at once and the
        // popup would stay open.
        menu->close();
        // On failure the message lists all the texts found.
        QVERIFY2(textos.contains(QStringLiteral("Copiar")), qPrintable(textos.join(u'|')));
        QVERIFY2(textos.contains(QStringLiteral("Colar")), qPrintable(textos.join(u'|')));
        QVERIFY2(textos.contains(QStringLiteral("Selecionar tudo")), qPrintable(textos.join(u'|')));
    }

    void botoesPadrao() {
        QDialogButtonBox botoes(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        // The access key's & is dropped here too, as its place is not under test.
        QCOMPARE(botoes.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
        QCOMPARE(botoes.button(QDialogButtonBox::Save)->text().remove(u'&'), QStringLiteral("Salvar"));
    }
};

QTEST_MAIN(TstPortugues)
#include "tst_portugues.moc"
