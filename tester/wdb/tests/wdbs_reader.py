# Independent reader of the signal namespace file wdb.s (versions 0 to 3, 9
# and 10). Prints one JSON object: the header
# values and every record by id.
import json, sys

data = open(sys.argv[1]).read()
lines = data.split('\n')
pos = 0

def line():
    global pos
    l = lines[pos]
    pos += 1
    return l

def num():
    return int(line().strip())

def name():
    n = num()
    if n <= 0:
        return None
    text = line()
    assert len(text) == n, (n, text)
    return text

def idlist():
    return [num() for _ in range(num())]

kw, version = line().split()
assert kw == 'SIGNALS'
version = int(version)
columns, next_id = (int(x) for x in line().split())
groups = idlist()
records = {}
while pos < len(lines) and lines[pos].strip() != '':
    r = {}
    if version >= 9:
        f = line().split()
        ints = [int(x) for x in f[:10]]
        r['state'] = f[10]
        tabs = [int(x) for x in f[11:17]]
    elif version == 3:
        f = line().split()
        ints = [int(x) for x in f[:10]]
        r['state'] = f[10]
        tabs = [0, -1, 0, 0, -1, 0]
    else:
        ints = [num()]
        if version == 0:
            r['name'] = line().strip()
        ints += [num() for _ in range(9 if version == 2 else 8)]
        if version == 0:
            ints.append(0)
        r['state'] = 'D'
        tabs = [0, -1, 0, 0, -1, 0]
    (r['id'], r['radix'], r['reserved'], r['type'], r['dir'], r['in'], r['out'],
     r['first'], r['last']) = ints[:9]
    r['variety'] = ints[9] if len(ints) > 9 else 0
    if version == 0:
        r['members'] = idlist(); r['sources'] = []
        r['tpins'] = idlist(); r['dpins'] = idlist(); r['pcols'] = idlist()
        r['text1'] = r['text2'] = None
        r['tables'] = [[], []]
    else:
        r['name'] = name(); r['text1'] = name(); r['text2'] = name()
        r['members'] = idlist()
        r['sources'] = idlist() if version >= 10 else []
        r['tpins'] = idlist(); r['dpins'] = idlist(); r['pcols'] = idlist()
        r['tables'] = []
        for side in range(2):
            entries = []
            for _ in range(tabs[3 * side + 2]):
                entries.append([name(), num()])
            r['tables'].append(entries)
    records[r['id']] = r
print(json.dumps({'version': version, 'columns': columns, 'next': next_id,
                  'groups': groups, 'records': records}, sort_keys=True))
