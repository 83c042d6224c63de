# Workbooks for tst_importacao_de_vagas, written into the folder given: one that openpyxl
# makes from a table of edits, and hostile ones written by hand with zipfile, each with the
# part that is wrong.
import os, sys, zipfile, openpyxl
pasta = sys.argv[1]
livro = openpyxl.Workbook()
folha = livro.active
for linha in [['id', 'nome', 'andar', 'tipo', 'ocupada', 'pendente'],
              ['a', 'Vaga 1', 1, 'Moto', False, 'não'],
              ['b', None, -1.0, 'Combustion', True],
              ['g', "'", 2.0, 'Electric', 0],
              ['e,1', "'=apóstrofo", 7, '\n+1', 'sim'],
              ['zz', 'x', 1, 'Pcd', 'sim'],
              ['c', None, 0, 'Caminhão', 'não']]:
    folha.append(linha)
livro.save(os.path.join(pasta, 'openpyxl.xlsx'))

ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
tipos = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
relacoes = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="%sofficeDocument" Target="xl/workbook.xml"/></Relationships>' % tipos)
def pasta_de_trabalho(folhas):
    return ('<workbook %s xmlns:r="%s"><sheets>%s</sheets></workbook>' % (ns, tipos[:-1], folhas))
relacoes_do_livro = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                     '<Relationship Id="rId1" Type="%sworksheet" Target="worksheets/sheet1.xml"/>'
                     '<Relationship Id="rId2" Type="%ssharedStrings" Target="/xl/sharedStrings.xml"/>'
                     '</Relationships>' % (tipos, tipos))
def celula(ref, texto):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, texto)
cabecalho = '<row r="1">' + ''.join(celula(c + '1', n) for c, n in zip('ABCDE', ['id', 'nome', 'andar', 'tipo', 'ocupada'])) + '</row>'
def linha(tipo='Electric', andar='<c r="C2"><v>1</v></c>'):
    return '<row r="2">' + celula('A2', 'a') + celula('B2', 'Vaga 1') + andar + celula('D2', tipo) + celula('E2', 'não') + '</row>'
def folha_xml(linhas, antes=''):
    return '<?xml version="1.0"?>%s<worksheet %s>%s<sheetData>%s</sheetData></worksheet>' % ('', ns, antes, linhas)
def partes(**trocas):
    p = {'_rels/.rels': relacoes, 'xl/workbook.xml': pasta_de_trabalho('<sheet name="Vagas" sheetId="1" r:id="rId1"/>'),
         'xl/_rels/workbook.xml.rels': relacoes_do_livro, 'xl/worksheets/sheet1.xml': folha_xml(cabecalho + linha()),
         'xl/sharedStrings.xml': '<sst %s/>' % ns}
    for nome, conteudo in trocas.items():
        nome = {'folha': 'xl/worksheets/sheet1.xml', 'textos': 'xl/sharedStrings.xml', 'livro': 'xl/workbook.xml'}[nome]
        if conteudo is None:
            del p[nome]
        else:
            p[nome] = conteudo
    return p
def gravar(nome, p, nivel=6):
    with zipfile.ZipFile(os.path.join(pasta, nome), 'w', zipfile.ZIP_DEFLATED, compresslevel=nivel) as z:
        for n, c in p.items():
            z.writestr(n, c)
def coluna(n):
    letras = ''
    while n:
        n, r = divmod(n - 1, 26)
        letras = chr(65 + r) + letras
    return letras

gravar('certa.xlsx', partes())
gravar('bomba.xlsx', partes(textos='<sst %s><si><t>%s</t></si></sst>' % (ns, ' ' * 30000000)))
gravar('acima_do_limite.xlsx', partes(folha=folha_xml(cabecalho + linha(), '<sheetPr><x>%s</x></sheetPr>' % os.urandom(33 * 1024 * 1024).hex())), 1)
with open(os.path.join(pasta, 'certa.xlsx'), 'rb') as f:
    inteira = f.read()
with open(os.path.join(pasta, 'cortada.xlsx'), 'wb') as f:
    f.write(inteira[:len(inteira) // 2])
gravar('xml_invalido.xlsx', partes(folha='<worksheet %s><sheetData><row r="1"><c></row>' % ns))
gravar('dtd.xlsx', partes(folha='<!DOCTYPE w [<!ENTITY e "e">]>' + folha_xml(cabecalho + linha())))
gravar('sem_folhas.xlsx', partes(livro=pasta_de_trabalho('')))
gravar('folha_ausente.xlsx', partes(folha=None))
gravar('colunas_demais.xlsx', partes(folha=folha_xml(cabecalho.replace('</row>', celula(coluna(1200) + '1', 'x') + '</row>') + linha())))
gravar('so_cabecalho.xlsx', partes(folha=folha_xml(cabecalho)))
gravar('texto_inexistente.xlsx', partes(folha=folha_xml(cabecalho + linha(andar='<c r="C2" t="s"><v>5</v></c>'))))
gravar('tipo_desconhecido.xlsx', partes(folha=folha_xml(cabecalho + linha(tipo='Ônibus_x0000_'))))
with zipfile.ZipFile(os.path.join(pasta, 'planilha.ods'), 'w') as z:
    z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', '<office:document-content/>')
