// The import preview: its counts in the right number, the refusals listed, and the keyboard
// alone applying or cancelling.
#include "widgets/PreviaDeImportacaoDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Edit i is named "Vaga i" from 0 on, so the second of two edits is "Vaga 1". The refusal count
// follows the texts given; a test that wants more refusals than texts overwrites it afterwards.
// One ignored name is always added, so a preview of this result lists at least that line.
ImportacaoDeVagas::Resultado resultado(int mudam, int semMudanca, const QStringList& recusas) {
    ImportacaoDeVagas::Resultado r;
    for (int i = 0; i < mudam; ++i) {
        r.edicoes.append(ParkingSpaceModel(QString::number(i), i, QStringLiteral("Vaga %1").arg(i), true,
                                           QStringLiteral("Pcd")));
    }
    r.vagasQueMudam = mudam;
    r.linhasSemMudanca = semMudanca;
    r.linhasRecusadas = static_cast<int>(recusas.size());
    r.recusas = recusas;
    r.nomesIgnorados = {QStringLiteral("linha 3: nome \"B\" ignorado (a vaga continua \"A\")")};
    r.linhasComNomeIgnorado = 1;
    return r;
}

// Looks a widget up by object name and refuses one without an accessible name: both give null, and
// the warning tells the second case from the first. Each lookup is thus also a check that a screen
// reader has something to say.
template <typename T>
T* achar(QWidget& janela, const char* nome) {
    T* w = janela.findChild<T*>(QString::fromLatin1(nome));
    if (w && w->accessibleName().isEmpty()) {
        qWarning() << nome << "has no accessible name";
        return nullptr;
    }
    return w;
}

}  // namespace

// The preview is built on the stack and never shown where its contents are what matters, and
// opened with abrir() over a shown window where keys, focus and closing are tested.
class TstPreviaDeImportacao : public QObject {
    Q_OBJECT

private slots:
    void contagens_data() {
        QTest::addColumn<int>("mudam");
        QTest::addColumn<int>("semMudanca");
        QTest::addColumn<int>("recusadas");
        QTest::addColumn<QString>("texto");
        // 1 takes the singular, while 0 reads "vagas" just as 2 does; 1000 is there for the dot
        // between the thousands.
        QTest::newRow("ones") << 1 << 1 << 1
                              << QStringLiteral("1 vaga muda, 1 linha sem mudança, 1 recusada");
        QTest::newRow("many") << 2 << 1000 << 3
                              << QStringLiteral("2 vagas mudam, 1.000 linhas sem mudança, 3 recusadas");
        QTest::newRow("none") << 0 << 0 << 0
                              << QStringLiteral("0 vagas mudam, 0 linhas sem mudança, 0 recusadas");
    }

    void contagens() {
        QFETCH(int, mudam);
        QFETCH(int, semMudanca);
        QFETCH(int, recusadas);
        QFETCH(QString, texto);
        QStringList recusas;
        for (int i = 0; i < recusadas; ++i) {
            recusas.append(QStringLiteral("linha %1: sem id").arg(i + 2));
        }
        QWidget janela;
        // Declared after its parent, so it is destroyed first and leaves the parent's children; in
        // the other order the parent would delete an object on the stack.
        PreviaDeImportacaoDialog dialogo(resultado(mudam, semMudanca, recusas), {}, &janela);
        QLabel* resumo = achar<QLabel>(dialogo, "resumoDaImportacao");
        QVERIFY(resumo);
        QCOMPARE(resumo->text(), texto);
        QCOMPARE(resumo->accessibleName(), texto);
        QListWidget* lista = achar<QListWidget>(dialogo, "detalhesDaImportacao");
        QVERIFY(lista);
        // The refusals come first, then the one ignored name that resultado() adds, at index
        // `recusadas`.
        QCOMPARE(lista->count(), recusadas + 1);
        QCOMPARE(lista->item(recusadas)->text(),
                 QStringLiteral("linha 3: nome \"B\" ignorado (a vaga continua \"A\")"));
        // An ignored name alone is no reason to apply: with no space changing, the button is
        // disabled.
        QCOMPARE(achar<QPushButton>(dialogo, "aplicarImportacaoButton")->isEnabled(), mudam > 0);
    }

    // From the list, Tab reaches "Cancelar" and then "Aplicar"; Space on "Aplicar" hands the
    // edits over and closes.
    void aplicarPeloTeclado() {
        QWidget janela;
        janela.resize(600, 400);
        janela.show();
        QList<ParkingSpaceModel> recebidas;
        int chamadas = 0;
        auto* dialogo =
            PreviaDeImportacaoDialog::abrir(&janela, resultado(2, 0, {QStringLiteral("linha 2: sem id")}),
                                            [&](const QList<ParkingSpaceModel>& edicoes) {
                                                recebidas = edicoes;
                                                ++chamadas;
                                            });
        QPointer<PreviaDeImportacaoDialog> aberto(dialogo);
        QVERIFY(QTest::qWaitForWindowActive(dialogo));
        QListWidget* lista = achar<QListWidget>(*dialogo, "detalhesDaImportacao");
        QPushButton* cancelar = achar<QPushButton>(*dialogo, "cancelarImportacaoButton");
        QPushButton* aplicar = achar<QPushButton>(*dialogo, "aplicarImportacaoButton");
        QVERIFY(lista && cancelar && aplicar);
        // No key has been sent yet: the list takes the focus by itself, perhaps a moment after
        // activation, hence the polling.
        QTRY_COMPARE(QApplication::focusWidget(), lista);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancelar);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), aplicar);
        QTest::keyClick(aplicar, Qt::Key_Space);
        QCOMPARE(chamadas, 1);
        QCOMPARE(recebidas.size(), 2);
        QCOMPARE(recebidas.at(1).name(), QStringLiteral("Vaga 1"));
        QTRY_VERIFY(aberto.isNull());
    }

    void escapeNaoAplica() {
        QWidget janela;
        janela.show();
        int chamadas = 0;
        // Three edits, so there is something that Escape could wrongly apply.
        auto* dialogo = PreviaDeImportacaoDialog::abrir(&janela, resultado(3, 1, {}),
                                                        [&](const QList<ParkingSpaceModel>&) { ++chamadas; });
        QPointer<PreviaDeImportacaoDialog> aberto(dialogo);
        QVERIFY(QTest::qWaitForWindowActive(dialogo));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(aberto.isNull());
        // Counted after the dialog is destroyed, so a call made while closing would show as well.
        QCOMPARE(chamadas, 0);
    }

    // The texts that the import kept, then how many more there are.
    void textosAlemDosGuardados() {
        ImportacaoDeVagas::Resultado r =
            resultado(0, 0, {QStringLiteral("linha 2: sem id"), QStringLiteral("linha 3: sem id")});
        // Five refused with two texts kept leaves "mais 3"; two ignored names with one text leaves
        // "mais 1", in the singular. Each remainder line closes its own group, refusals before
        // names.
        r.linhasRecusadas = 5;
        r.linhasComNomeIgnorado = 2;
        QWidget janela;
        PreviaDeImportacaoDialog dialogo(r, {}, &janela);
        QListWidget* lista = achar<QListWidget>(dialogo, "detalhesDaImportacao");
        QStringList textos;
        for (int i = 0; i < lista->count(); ++i) {
            textos.append(lista->item(i)->text());
        }
        QCOMPARE(textos, (QStringList{QStringLiteral("linha 2: sem id"), QStringLiteral("linha 3: sem id"),
                                      QStringLiteral("… e mais 3 linhas recusadas"),
                                      QStringLiteral("linha 3: nome \"B\" ignorado (a vaga continua \"A\")"),
                                      QStringLiteral("… e mais 1 nome ignorado")}));
    }

    void arquivoRecusado() {
        ImportacaoDeVagas::Resultado r;
        // A refusal of the whole file is all that is set, with no edits or lines; it replaces the
        // counts in the summary.
        r.recusaDoArquivo = QStringLiteral("O arquivo está vazio.");
        QWidget janela;
        PreviaDeImportacaoDialog dialogo(r, {}, &janela);
        QCOMPARE(achar<QLabel>(dialogo, "resumoDaImportacao")->text(),
                 QStringLiteral("Arquivo recusado: O arquivo está vazio."));
        // The same button that cancels elsewhere; its text and its accessible name have to change
        // together.
        QPushButton* fechar = achar<QPushButton>(dialogo, "cancelarImportacaoButton");
        QCOMPARE(fechar->text(), QStringLiteral("Fechar"));
        QCOMPARE(fechar->accessibleName(), QStringLiteral("Fechar"));
        // Nothing to apply and nothing to list, so both are hidden; achar() still finds them and
        // checks their accessible names.
        QVERIFY(achar<QPushButton>(dialogo, "aplicarImportacaoButton")->isHidden());
        QVERIFY(achar<QListWidget>(dialogo, "detalhesDaImportacao")->isHidden());
    }
};

QTEST_MAIN(TstPreviaDeImportacao)
#include "tst_previa_de_importacao.moc"
