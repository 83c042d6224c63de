// The dialogs' rows of buttons: "Cancelar" and then the button that acts, on one line at the
// bottom right, the acting one the default, whatever order the desktop gives a button box.
#include "widgets/EditarSelecionadasDialog.h"
#include "widgets/EditarVagaDialog.h"
#include "widgets/PreviaDeImportacaoDialog.h"

#include <QPushButton>
#include <QTest>

#include <functional>

using Abrir = std::function<QDialog*(QWidget* janela)>;
// Makes the opener a meta type, so that it can travel in a test data column and come back out
// through QFETCH.
Q_DECLARE_METATYPE(Abrir)

class TstLinhaDeBotoes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ordemMostrada_data() {
        QTest::addColumn<Abrir>("abrir");
        QTest::addColumn<QString>("cancelar");
        QTest::addColumn<QString>("agir");
        const ParkingSpaceModel vaga(QStringLiteral("v-1"), 1, QStringLiteral("Vaga 1"), false, QStringLiteral("Pcd"));
        // The openers run after this function has returned, so they take `vaga` by value; a
        // reference would dangle by then.
        QTest::newRow("Editar Vaga") << Abrir([vaga](QWidget* janela) -> QDialog* {
            return EditarVagaDialog::abrir(janela, vaga, {});
        }) << QStringLiteral("cancelarButton") << QStringLiteral("salvarButton");
        QTest::newRow("Editar Vaga com descarte") << Abrir([vaga](QWidget* janela) -> QDialog* {
            return EditarVagaDialog::abrir(janela, vaga, {}, [] {});
        }) << QStringLiteral("cancelarButton") << QStringLiteral("salvarButton");
        QTest::newRow("Editar selecionadas") << Abrir([](QWidget* janela) -> QDialog* {
            return EditarSelecionadasDialog::abrir(janela, 2, {});
        }) << QStringLiteral("cancelarEmLoteButton") << QStringLiteral("aplicarEmLoteButton");
        QTest::newRow("Importar planilha") << Abrir([vaga](QWidget* janela) -> QDialog* {
            ImportacaoDeVagas::Resultado resultado;
            // One edit and a matching count: the preview leaves its acting button disabled when
            // nothing changes.
            resultado.edicoes.append(vaga);
            resultado.vagasQueMudam = 1;
            return PreviaDeImportacaoDialog::abrir(janela, resultado, {});
        }) << QStringLiteral("cancelarImportacaoButton") << QStringLiteral("aplicarImportacaoButton");
    }

    void ordemMostrada() {
        QFETCH(Abrir, abrir);
        QFETCH(QString, cancelar);
        QFETCH(QString, agir);
        QWidget janela;
        janela.resize(700, 500);
        janela.show();
        // Guarded, because the dialog is expected to destroy itself after reject(); the pointer
        // turning null is the last check.
        QPointer<QDialog> dialogo(abrir(&janela));
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));
        auto* botaoCancelar = dialogo->findChild<QPushButton*>(cancelar);
        auto* botaoAgir = dialogo->findChild<QPushButton*>(agir);
        QVERIFY(botaoCancelar && botaoAgir);
        QVERIFY(botaoCancelar->isVisible() && botaoAgir->isVisible());
        // Both rectangles are taken in the dialog's coordinates, so they compare even if the
        // buttons have different parents.
        const QRect esquerda(botaoCancelar->mapTo(dialogo, QPoint()), botaoCancelar->size());
        const QRect direita(botaoAgir->mapTo(dialogo, QPoint()), botaoAgir->size());
        QCOMPARE(esquerda.top(), direita.top());
        // QRect::right() is the last pixel inside: a button 80 wide at x = 100 ends at 179, so the
        // strict comparison accepts a neighbour from 180 on and refuses an overlap.
        QVERIFY2(esquerda.right() < direita.left(), "\"Cancelar\" shows after the button that acts");
        QVERIFY(botaoAgir->isDefault());
        QVERIFY(!botaoCancelar->isDefault());
        dialogo->reject();
        // The deletion may come later, through the event loop, so it is polled.
        QTRY_VERIFY(dialogo.isNull());
    }
};

QTEST_MAIN(TstLinhaDeBotoes)
#include "tst_linha_de_botoes.moc"
