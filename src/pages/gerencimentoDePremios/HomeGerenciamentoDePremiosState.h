#pragma once

#include <QList>
#include <QObject>
#include <QString>

class EditableText;

// The state of the prize management screen: the five texts of the form and the list of
// prizes, which lives only as long as the screen.
class HomeGerenciamentoDePremiosState : public QObject {
    Q_OBJECT
public:
    // A prize record: the five texts exactly as typed, under the keys "nome", "quantidade",
    // "valor", "validade" and "imagem", in that order.
    struct Produto {
        QString nome;
        QString quantidade;
        QString valor;
        QString validade;
        QString imagem;

        bool operator==(const Produto&) const = default;
    };

    explicit HomeGerenciamentoDePremiosState(QObject* parent = nullptr);

    EditableText* const nomePremioInput;
    EditableText* const quantidadeInput;
    EditableText* const valorPremioInput;
    EditableText* const validadePremioInput;
    EditableText* const urlImagemInput;

    // Oldest first.
    const QList<Produto>& produtos() const { return m_produtos; }

    // Appends a prize made of the five texts and empties the inputs; when one of them is
    // empty, asks for the message "Por favor, preencha todos os campos." and changes
    // nothing. A text of blanks counts as filled.
    void adicionarProduto();
    // Removes the prize at `posicao` (from 0); a position outside the list changes nothing.
    void excluirProduto(int posicao);
    // Removes every prize, empties the inputs and writes "Todos os campos foram limpos." to
    // the diagnostic output.
    void limparTudo();

Q_SIGNALS:
    // A prize was added or removed.
    void produtosChanged();
    void messageRequested(const QString& text);

private:
    void limparCampos();

    QList<Produto> m_produtos;
};
