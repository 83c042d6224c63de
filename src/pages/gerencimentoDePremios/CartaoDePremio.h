#pragma once

#include "pages/gerencimentoDePremios/HomeGerenciamentoDePremiosState.h"

#include <QFrame>

class CacheDeImagens;
class QLabel;
class QToolButton;

// One prize in the list: its picture at the left (empty while it loads, the error icon when
// it cannot be loaded), the name as title with "Quantidade: ", "Valor: " and "Validade: "
// under it, and the waste-bin button at the right end.
class CartaoDePremio : public QFrame {
    Q_OBJECT
public:
    CartaoDePremio(const HomeGerenciamentoDePremiosState::Produto& produto, int posicao,
                   CacheDeImagens* imagens, QWidget* parent = nullptr);

    QToolButton* botaoExcluir() const { return m_excluir; }
    QLabel* figura() const { return m_figura; }

    static constexpr int ladoDaFigura = 56;

Q_SIGNALS:
    void excluirPedido(int posicao);

private:
    void mostrarFigura();

    QString m_endereco;
    CacheDeImagens* m_imagens;
    QLabel* m_figura;
    QToolButton* m_excluir;
};
