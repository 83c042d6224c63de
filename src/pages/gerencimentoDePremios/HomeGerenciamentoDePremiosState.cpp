/*
 * Keeps the prize list in memory and changes it on request, emitting produtosChanged after each
 * change so the screen can read the list again. Form texts are copied into a record as they stand,
 * with no check of numbers, dates or addresses.
 */
#include "pages/gerencimentoDePremios/HomeGerenciamentoDePremiosState.h"

#include "app/Diagnostics.h"
#include "app/EditableText.h"

HomeGerenciamentoDePremiosState::HomeGerenciamentoDePremiosState(QObject* parent)
    : QObject(parent),
      nomePremioInput(new EditableText(this)),
      quantidadeInput(new EditableText(this)),
      valorPremioInput(new EditableText(this)),
      validadePremioInput(new EditableText(this)),
      urlImagemInput(new EditableText(this)) {}

void HomeGerenciamentoDePremiosState::adicionarProduto() {
    Produto produto;
    produto.nome = nomePremioInput->text();
    produto.quantidade = quantidadeInput->text();
    produto.valor = valorPremioInput->text();
    produto.validade = validadePremioInput->text();
    produto.imagem = urlImagemInput->text();
    // One empty text rejects the whole record before the list or the inputs are touched.
    if (produto.nome.isEmpty() || produto.quantidade.isEmpty() || produto.valor.isEmpty() ||
        produto.validade.isEmpty() || produto.imagem.isEmpty()) {
        Q_EMIT messageRequested(QStringLiteral("Por favor, preencha todos os campos."));
        return;
    }
    m_produtos.append(produto);
    Q_EMIT produtosChanged();
    // Runs after the signal, so listeners to produtosChanged still find the typed texts in the
    // inputs.
    limparCampos();
}

void HomeGerenciamentoDePremiosState::excluirProduto(int posicao) {
    // With two prizes only 0 and 1 pass; other values return without a signal.
    if (posicao < 0 || posicao >= m_produtos.size()) {
        return;
    }
    m_produtos.removeAt(posicao);
    Q_EMIT produtosChanged();
}

void HomeGerenciamentoDePremiosState::limparTudo() {
    m_produtos.clear();
    // Emitted even when the list was already empty.
    Q_EMIT produtosChanged();
    limparCampos();
    Diagnostics::line(QStringLiteral("Todos os campos foram limpos."));
}

void HomeGerenciamentoDePremiosState::limparCampos() {
    nomePremioInput->clear();
    quantidadeInput->clear();
    valorPremioInput->clear();
    validadePremioInput->clear();
    urlImagemInput->clear();
}
