#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

class QNetworkReply;

// The prize pictures of one screen, fetched once per address while the screen lives and
// shared by all its cards. Only http and https addresses are fetched, through the program's
// access manager; a picture that is not an image, that does not arrive with status 200, or
// that is larger than 10 MB fails.
class CacheDeImagens : public QObject {
    Q_OBJECT
public:
    enum class Situacao { Carregando, Pronta, Falhou };

    static constexpr qint64 limiteDeBytes = 10 * 1024 * 1024;

    explicit CacheDeImagens(QObject* parent = nullptr);
    ~CacheDeImagens() override;

    // Where the picture of `endereco` stands; the first request starts fetching it.
    Situacao pedir(const QString& endereco);
    // The picture, scaled to fit `lado` by `lado` (null unless Pronta).
    QImage imagem(const QString& endereco) const;

    static constexpr int lado = 112;

Q_SIGNALS:
    // The picture of `endereco` arrived or failed.
    void mudou(const QString& endereco);

private:
    struct Entrada {
        Situacao situacao = Situacao::Carregando;
        QImage imagem;
    };

    void buscar(const QString& endereco);
    void concluir(QNetworkReply* reply);
    void falhar(const QString& endereco);

    QHash<QString, Entrada> m_entradas;
    QHash<QNetworkReply*, QString> m_buscas;
};
