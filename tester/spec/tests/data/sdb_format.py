#!/usr/bin/env python3
"""Expected SDB text of two small fixed spec sheets, built by an
independent model of the layout and the value texts (no code shared with
the C++ writer). Usage: sdb_format.py example|multisite  -> the file on stdout."""
import sys

SCALES = [(1e-30, None), (1e-18, 'a'), (1e-15, 'f'), (1e-12, 'p'), (1e-9, 'n'),
          (1e-6, 'u'), (1e-3, 'm'), (1.0, ' '), (1.0, '\t'), (1e3, 'K'),
          (1e6, 'M'), (1e9, 'G'), (1e12, 'T'), (1e15, None), (1e30, None)]
SUFFIX = {0: '', 1: '', 2: '', 3: 'V', 4: 'A', 5: 's', 6: 'Hz'}
KIND_OF = {'V': 3, 'A': 4, 's': 5, 'Hz': 6}
LETTER = {'a': 1e-18, 'f': 1e-15, 'p': 1e-12, 'n': 1e-9, 'u': 1e-6, 'm': 1e-3,
          'K': 1e3, 'M': 1e6, 'G': 1e9, 'T': 1e12}


def parse(text):
    """A typed value such as 4.5V or -2mA: (double, kind)."""
    for unit in ('Hz', 'V', 'A', 's'):
        if text.endswith(unit):
            body, kind = text[:-len(unit)], KIND_OF[unit]
            break
    else:
        body, kind = text, (1 if '.' in text else 0)
    scale = 1.0
    if body and body[-1] in LETTER:
        scale, body = LETTER[body[-1]], body[:-1]
    return float(body) * scale, kind


def value_text(x, kind, digits=15):
    if kind == 0:
        return '%d' % int(x)
    m = abs(x) if x != 0.0 else 1.0
    band = max(i for i, (f, _) in enumerate(SCALES) if f <= m)
    factor, letter = SCALES[band]
    if letter is None or kind == 1:
        out = '%g' % x
    else:
        q = m / factor
        d = digits - 1 if q < 10 else digits - 2 if q < 100 else digits - 3
        out = '%*.*f' % (digits, d, x / factor)
        if d >= 1 and '.' in out:
            out = out.rstrip('0').rstrip('.')
        if letter not in (' ', '\t'):
            out += letter
    return (out + SUFFIX[kind]).rstrip(' \t')


def limits(lim, kind):
    t = {k: value_text(parse(v)[0], kind) for k, v in lim.items()}
    a, b, c = 'min' in t, 'nom' in t, 'max' in t
    if not (a or b or c):
        return ''
    if a and b and c:
        s = t['min'] + ' .. ' + t['nom'] + ' .. ' + t['max']
    elif a and b:
        s = t['min'] + ' .. ' + t['nom'] + ' .. '
    elif a and c:
        s = t['min'] + ' .. ' + t['max']
    elif a:
        s = t['min']
    elif b and c:
        s = ' .. ' + t['nom'] + ' .. ' + t['max']
    elif b:
        s = ' .. ' + t['nom'] + ' .. '
    else:
        s = ' .. ' + t['max'] + ' '
    return ' [' + s + ']'


def write(inst):
    out = ['version specdatabase 0 1 0;\n']
    if inst.get('title') is not None:
        out.append('title "%s";\n' % inst['title'].replace('"', '`'))
    if len(inst['sites']) > 1:
        out.append('multisite [' + ' '.join(inst['sites']) + '];\n')
    if len(inst['selections']) > 1:
        out.append('selection [' + ' '.join(inst['selections']) + '];\n')
    spacer = 0
    for sheet in inst['sheets']:
        out.append('sheet %s {\n' % sheet['name'])
        for row in sheet['rows']:
            if row is None:
                spacer += 1
                out.append('    variable _spacer_%d;\n' % spacer)
                continue
            attrs = []
            if row.get('description') is not None:
                attrs.append('        description = "%s";\n' % row['description'].replace('"', '`'))
            if row.get('defaults'):
                attrs.append('        selection [' + ''.join(
                    {5: 'min ', 6: 'nom ', 7: 'max '}.get(d, 'val ') for d in row['defaults']) + '];')
            out.append('    variable %s ' % row['name'])
            if attrs:
                out.append('{\n' + ''.join(attrs) + '    \t}')
            out.append(';\n')
        out.append('\n')
        for set_name in sheet['sets']:
            out.append('    set %s {\n' % set_name)
            for row in sheet['rows']:
                if row is None or set_name not in row['sets']:
                    continue
                cell = row['sets'][set_name]
                kind = row['kind']
                line = '        ' + row['name']
                if 'expr' in cell:
                    line += ' = "%s"' % cell['expr']
                elif 'values' in cell:
                    texts = [value_text(parse(v)[0], kind) if v else 'val' for v in cell['values']]
                    line += ' = multisite [' + ' '.join(texts) + ']'
                line += limits(cell.get('limits', {}), kind) + ';\n'
                out.append(line)
            out.append('    \t}\n\n')
        out.append('\t}\n\n')
    out.append('configuration {\n    column [')
    out.append(''.join('%d ' % c for c, on in enumerate(inst['columns']) if on))
    out.append('];\n    coord [ %d %d %d %d];\n' % tuple(inst['coords']))
    out.append('    evalsets [')
    run = 0
    for sheet in inst['sheets']:
        out.append('"%s":"%s" ' % (sheet['name'], sheet['selected']))
        run += len(sheet['name']) + len(sheet['selected'])
        if run >= 51:
            out.append(' ' * 14 + '\n')
            run = 0
    out.append('];\n    view [ ' + ''.join('"%s" ' % n for n in inst['view']) + '];\n\t}\n')
    return ''.join(out)


DEFAULT_COLUMNS = [0, 1, 1, 1, 1, 1, 0, 1, 0]

EXAMPLE = {
    'sites': ['Site1'], 'selections': ['Select1'],
    'sheets': [{'name': 'Sheet1', 'sets': ['Set1'], 'selected': 'Set1', 'rows': [
        {'name': 'vdd', 'kind': 3, 'sets': {'Set1': {'expr': '3.3V', 'limits': {'max': '3.6V'}}}}]}],
    'columns': DEFAULT_COLUMNS, 'coords': [0, 0, 0, 0],
    'view': ['Sheet1', 'Set1', 'Site1', 'Select1'],
}

# Three sites, a selection list, a spacer, two sheets with long names (the
# evalsets line breaks), negative values and every limit shape in use.
MULTISITE = {
    'title': 'Lab "A" bench',
    'sites': ['Site1', 'Site2', 'Site3'], 'selections': ['Select1', 'Worst'],
    'sheets': [
        {'name': 'Sheet1', 'sets': ['Set1', 'Fast'], 'selected': 'Fast', 'rows': [
            {'name': 'vcc', 'kind': 3, 'description': 'supply "main"', 'defaults': [-1, 7],
             'sets': {'Set1': {'values': ['5V', '4.5V', None], 'limits': {'min': '4.5V', 'max': '5.5V'}},
                      'Fast': {'values': ['5.25V', '5.25V', '5.25V'], 'limits': {'nom': '5.25V'}}}},
            None,
            {'name': 'tclk', 'kind': 5,
             'sets': {'Set1': {'expr': '2.5ns*4', 'limits': {'min': '8ns', 'nom': '10ns'}},
                      'Fast': {'expr': 'tclk.min', 'limits': {'min': '-1.25ns', 'nom': '5ns', 'max': '12ns'}}}},
            {'name': 'ioh', 'kind': 4,
             'sets': {'Set1': {'values': ['-2mA', '-2mA', '-2mA'], 'limits': {'nom': '-2mA', 'max': '-1mA'}},
                      'Fast': {'limits': {'max': '-500uA'}}}},
        ]},
        {'name': 'ReferenceLevelsOfTheDevice', 'sets': ['Set1', 'NominalCornerCase'],
         'selected': 'NominalCornerCase', 'rows': [
             {'name': 'vil', 'kind': 3, 'sets': {'NominalCornerCase': {'values': ['800mV', '750mV', '-100mV']}}}]},
    ],
    'columns': DEFAULT_COLUMNS, 'coords': [12, 40, 640, 480],
    'view': ['Sheet1', 'Fast', 'Site2', 'Worst'],
}

if __name__ == '__main__':
    sys.stdout.write(write({'example': EXAMPLE, 'multisite': MULTISITE}[sys.argv[1]]))
