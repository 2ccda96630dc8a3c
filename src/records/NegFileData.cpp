#include "records/NegFileData.h"

#include "core/Pasta.h"
#include "records/ArquivoConfig.h"

#include <QFileInfo>

namespace {

// O nome de um campo da lista é o que vem antes do primeiro "=". Uma linha sem "="
// (um cabeçalho, por exemplo) não tem nome e não casa com campo algum.
qsizetype posicaoIgual(const QString& item) {
    return item.indexOf(QLatin1Char('='));
}

bool mesmoNome(const QString& item, const QString& campo) {
    const qsizetype p = posicaoIgual(item);
    return p >= 0 && QStringView(item).left(p).compare(campo, Qt::CaseInsensitive) == 0;
}

} // namespace

bool NegFileData::openFile(const QString& pathArquivo) {
    if (!QFileInfo(pathArquivo).isFile())
        return false;
    const ArquivoTexto::Conteudo c = ArquivoTexto::ler(pathArquivo);
    if (!c.ok)
        return false;
    gFileData = ArquivoTexto::separarLinhas(c.texto);
    gCodificacao = c.codificacao;
    gFileDatapath = pathArquivo;
    return true;
}

bool NegFileData::saveFileData() {
    if (gFileDatapath.isEmpty())
        return false;
    return ArquivoTexto::gravarLinhas(gFileDatapath, gFileData,
                                      ArquivoConfig::codificacaoDeGravacao(gCodificacao), true);
}

QString NegFileData::getFilePath() {
    return Pasta::dados();
}

bool NegFileData::getLine(int indice, QStringList& valores) const {
    valores.clear();
    if (!linhaValida(indice))
        return false;
    // "[cor]azul;[qtddia]3;" -> "cor=azul" e "qtddia=3": o "]" vira "=", o ";" separa
    // os campos e o "[" some. Um "]" gravado no lugar de um "=" volta a ser "=".
    QString t = gFileData.at(indice);
    t.replace(QLatin1Char(']'), QLatin1Char('='));
    t.replace(QLatin1Char(';'), QLatin1Char('\n'));
    t.remove(QLatin1Char('['));
    // Sem as pontas em branco, a edição acha o mesmo campo que a leitura acha e não
    // transforma espaços soltos no fim da linha num campo.
    valores = ArquivoTexto::separarLinhas(t.trimmed());
    return true;
}

QString NegFileData::getValue(const QStringList& listaValores, const QString& campo) {
    // Espaços e quebras nas pontas da lista inteira não fazem parte de nome nem valor.
    const QStringList itens =
        ArquivoTexto::separarLinhas(listaValores.join(QLatin1Char('\n')).trimmed());
    for (const QString& item : itens) {
        if (mesmoNome(item, campo))
            return item.mid(posicaoIgual(item) + 1);
    }
    return {};
}

QString NegFileData::getLineValue(int linha, const QString& campo) const {
    QStringList valores;
    if (!getLine(linha, valores))
        return {};
    return getValue(valores, campo);
}

int NegFileData::findLine(const QString& campo, const QString& substr, bool valorExato) const {
    const QString procurado = substr.toLower();
    for (int i = 0; i < gFileData.size(); ++i) {
        const QString valor = getLineValue(i, campo).toLower();
        if (valor == procurado)
            return i;
        if (!valorExato && !procurado.isEmpty() && valor.contains(procurado))
            return i;
    }
    return -1;
}

bool NegFileData::editLine(int indice, const QString& campo, const QString& valor) {
    QStringList valores;
    if (!getLine(indice, valores))
        return false;
    qsizetype pos = -1;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (mesmoNome(valores.at(i), campo)) {
            pos = i;
            break;
        }
    }
    if (valor.isEmpty()) {
        if (pos >= 0)
            valores.removeAt(pos);
    } else if (pos >= 0) {
        // O nome fica escrito como já estava no arquivo; só o valor muda.
        const QString& item = valores.at(pos);
        valores[pos] = item.left(posicaoIgual(item) + 1) + valor;
    } else {
        valores.append(campo + QLatin1Char('=') + valor);
    }
    const QString linha = convertValuesToLine(valores);
    gFileData[indice] = linha;
    return !linha.isEmpty();
}

QString NegFileData::convertValuesToLine(const QStringList& valores) {
    QString linha;
    for (const QString& item : valores) {
        // Um item vazio viraria um "[;" sem sentido; como ele não carrega campo algum,
        // fica de fora.
        if (item.isEmpty())
            continue;
        linha += QLatin1Char('[') + item + QLatin1Char(';');
    }
    // Todo "=" vira "]": o primeiro fecha o nome, os outros são "=" do valor que a
    // leitura devolve como "=".
    linha.replace(QLatin1Char('='), QLatin1Char(']'));
    return linha;
}

bool NegFileData::addLine(const QString& chave, const QString& valor) {
    if (findLine(chave, valor, true) >= 0)
        return false;
    gFileData.append(convertValuesToLine({chave + QLatin1Char('=') + valor}));
    return true;
}

bool NegFileData::editValue(const QString& campoLocate, const QString& valorLocate,
                            const QString& campoEdit, const QString& valorEdit) {
    const int linha = findLine(campoLocate, valorLocate, false);
    if (linha < 0)
        return false;
    editLine(linha, campoEdit, valorEdit);
    return true;
}

QString NegFileData::getFieldValue(const QString& campoLocate, const QString& valorLocate,
                                   const QString& campoResult) const {
    const int linha = findLine(campoLocate, valorLocate, true);
    if (linha < 0)
        return {};
    return getLineValue(linha, campoResult);
}

bool NegFileData::deleteLine(int indice) {
    if (!linhaValida(indice))
        return false;
    gFileData.removeAt(indice);
    return true;
}
