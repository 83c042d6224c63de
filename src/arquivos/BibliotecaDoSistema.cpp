/*
 * Opens the library in the constructor and looks up its functions by name, turning either failure
 * into a Failure with Qt's error text.
 */
#include "arquivos/BibliotecaDoSistema.h"

#include "core/Failure.h"

BibliotecaDoSistema::BibliotecaDoSistema(const QString& nome, int versao, const QString& descricao)
    : m_biblioteca(nome, versao), m_descricao(descricao) {
    if (!m_biblioteca.load()) {
        throw Failure(QStringLiteral("Não foi possível carregar a %1: %2").arg(m_descricao, m_biblioteca.errorString()));
    }
}

QFunctionPointer BibliotecaDoSistema::endereco(const char* nome) {
    const QFunctionPointer funcao = m_biblioteca.resolve(nome);
    if (!funcao) {
        // Thrown before resolver() assigns, so the caller's pointer keeps its earlier value.
        throw Failure(QStringLiteral("A %1 não tem a função %2: %3")
                          .arg(m_descricao, QString::fromLatin1(nome), m_biblioteca.errorString()));
    }
    return funcao;
}
