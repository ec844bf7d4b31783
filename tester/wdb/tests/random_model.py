# Random store operations driven through the test driver (wdbdrive) against
# an independent model of the signal namespace: ids, names, "ALL"
# and the direction groups, bus members, columns, user-group members, and
# what a save drops (records no longer reached from "ALL" or the groups).
# The database is closed and reopened at random points; after every step
# the driver's dump must equal the model.
import random, subprocess, sys, tempfile, os

driver, seed, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(seed)
tmp = tempfile.mkdtemp()
db = os.path.join(tmp, 'db')
p = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

def cmd(line):
    p.stdin.write(line + '\n'); p.stdin.flush()
    out = p.stdout.readline().split()
    assert out[0] == '=', (line, out)
    return int(out[1]), int(out[2])

def dump(slot):
    p.stdin.write('dump %d\n' % slot); p.stdin.flush()
    recs = {}
    while True:
        l = p.stdout.readline().split()
        if l[0] == 'end':
            return recs
        recs[int(l[1])] = (l[2], int(l[3]), int(l[4]), int(l[5]), int(l[6]), [int(x) for x in l[8:]])

ALL, AIN, AOUT, ABI, AMUX, ASCAN = 100000, 100001, 100002, 100003, 100004, 0x07030D40
rec = {}   # id -> [name, type, dir, in, out, members]
for i, n in ((ALL, 'ALL'), (AIN, 'ALLINPUT'), (AOUT, 'ALLOUTPUT'), (ABI, 'ALLBIDIR'), (AMUX, 'ALLMUX')):
    rec[i] = [n, 2, -1, -1, -1, []]
rec[ASCAN] = ['ALLSCAN', 5, -1, -1, -1, []]
groups = [ALL, AIN, AOUT, ABI, AMUX]
state = {'next': 1, 'col': 0}
dirgroup = {0: AIN, 1: AOUT, 2: ABI}
counter = [0]

def fresh():
    counter[0] += 1
    return 'n%d' % counter[0]

def new_id():
    i = state['next']; state['next'] += 1
    return i

def columns(d):
    i = o = -1
    if d in (0, 2):
        i = state['col']; state['col'] += 1
    if d in (1, 2):
        o = state['col']; state['col'] += 1
    return i, o

def save_drops():
    size = state['next']
    marked = set()
    def scalars(i, out, path):
        r = rec.get(i)
        if r is None:
            return False
        if r[1] == 0:
            out.append(i); return True
        if i in path:
            return True
        path.add(i)
        ok = all(scalars(m, out, path) for m in r[5])
        path.discard(i)
        return ok
    for m in rec[ALL][5]:
        marked.add(m)
        out = []
        if scalars(m, out, set()):
            marked.update(out)
    marked.update(groups)
    dropped = lambda i: 0 <= i < size and i not in marked
    if all(i in marked for i in range(1, size)):
        return
    for i in [i for i in rec if dropped(i)]:
        del rec[i]
    for r in rec.values():
        r[5] = [m for m in r[5] if not dropped(m)]

slot, _ = cmd('open %s 1 4' % db)
assert slot == 0
for step in range(steps):
    op = rng.randrange(12)
    ids = sorted(i for i in rec if i < ALL)
    pick = rng.choice(ids) if ids else None
    user_groups = [i for i in ids if rec[i][1] == 2]
    if op <= 2:
        d = rng.choice([-1, 0, 1, 2])
        name = fresh()
        got, st = cmd('add %d %s 0 %d' % (slot, name, d))
        i = new_id(); assert got == i, (got, i)
        ci, co = columns(d)
        rec[i] = [name, 0, d, ci, co, []]
        rec[ALL][5].append(i)
        if d in dirgroup: rec[dirgroup[d]][5].append(i)
    elif op == 3:
        d = rng.choice([0, 1, 2]); first = rng.randrange(3); last = rng.randrange(3)
        name = fresh()
        got, st = cmd('add %d %s 1 %d %d %d' % (slot, name, d, first, last))
        b = new_id(); assert got == b
        rec[b] = [name, 1, d, -1, -1, []]
        step_ = -1 if first < last else 1
        k = last
        while True:
            m = new_id(); ci, co = columns(d)
            rec[m] = ['%s[%d]' % (name, k), 0, d, ci, co, []]
            rec[b][5].append(m)
            if k == first: break
            k += step_
        rec[ALL][5].append(b); rec[dirgroup[d]][5].append(b)
    elif op == 4:
        name = fresh()
        got, st = cmd('add %d %s 2 -1' % (slot, name))
        g = new_id(); assert got == g
        rec[g] = [name, 2, -1, -1, -1, []]
        groups.append(g)
    elif op == 5 and pick is not None:
        assert cmd('delete %d %d' % (slot, pick)) == (0, 0)
        t = rec.pop(pick)[1]
        for r in rec.values():
            if r[1] == 2:
                r[5] = [m for m in r[5] if m != pick]
        if t == 2:
            groups.remove(pick)
    elif op == 6 and pick is not None:
        name = fresh()
        assert cmd('rename %d %d %s' % (slot, pick, name)) == (1, 0)
        rec[pick][0] = name
    elif op == 7 and user_groups and pick is not None and rec[pick][1] != 2:
        g = rng.choice(user_groups)
        pos = rng.randrange(-1, len(rec[g][5]) + 2)
        assert cmd('minsert %d %d %d %d' % (slot, g, pos, pick)) == (1, 0)
        if pos < 0 or pos >= len(rec[g][5]): rec[g][5].append(pick)
        else: rec[g][5].insert(pos, pick)
    elif op == 8 and user_groups:
        g = rng.choice(user_groups)
        n = len(rec[g][5])
        pos = rng.randrange(n + 1)
        res = cmd('mdelete %d %d %d' % (slot, g, pos))
        if pos < n:
            assert res == (1, 0); del rec[g][5][pos]
        else:
            assert res == (0, 14)
    elif op == 9 and user_groups:
        g = rng.choice(user_groups)
        n = len(rec[g][5])
        if n:
            f = rng.randrange(n); t = rng.randrange(-1, n + 1)
            assert cmd('mmove %d %d %d %d' % (slot, g, f, t)) == (1, 0)
            if f != t:
                m = rec[g][5].pop(f)
                if t > f: t -= 1
                if t < 0 or t >= len(rec[g][5]): rec[g][5].append(m)
                else: rec[g][5].insert(t, m)
    elif op == 10:
        assert cmd('minsert %d %d -1 %d' % (slot, ALL, pick if pick else 1)) == (0, 3)
    elif op == 11 and rng.randrange(6) == 0:
        assert cmd('close %d' % slot)[0] == 0
        save_drops()
        slot, _ = cmd('open %s 1 4' % db)
        assert slot == 0
    got = dump(slot)
    want = {i: (r[0], r[1], r[2], r[3], r[4], r[5]) for i, r in rec.items()}
    if got != want:
        for i in sorted(set(got) | set(want)):
            if got.get(i) != want.get(i):
                print('step', step, 'id', i, 'driver', got.get(i), 'model', want.get(i))
        sys.exit(1)
p.stdin.close()
p.wait()
print('ok', steps, 'steps,', len(rec), 'records')
