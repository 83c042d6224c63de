#pragma once

#include "widgets/AdminScaffold.h"

class CacheDeImagens;
class HomeGerenciamentoDePremiosState;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The prize management screen "Gerencimaneto de premios": a scrolling page with the form
// of five inputs, "Adicionar Produto", the cards of the prizes added so far, the count line
// and "Limpar tudo".
class HomeGerenciamentoDePremios : public AdminScaffold {
    Q_OBJECT
public:
    explicit HomeGerenciamentoDePremios(QWidget* parent = nullptr);

    HomeGerenciamentoDePremiosState* state() const { return m_state; }
    QScrollArea* pagina() const { return m_pagina; }

private:
    void mostrarProdutos();

    HomeGerenciamentoDePremiosState* m_state;
    CacheDeImagens* m_imagens;
    QScrollArea* m_pagina;
    QWidget* m_lista;
    QVBoxLayout* m_cartoes;
    QLabel* m_contagem;
    QPushButton* m_adicionar;
    QPushButton* m_limpar;
    int m_focoAposExcluir = -1;
};
