// End-to-end check of the expression engine against an independent
// Python oracle of values, expressions and the grammar: its own
// tokenizer, precedence parser, kind tables, zero snap, division rules and
// text form. Seeded random and mutated texts over a small instance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tester/spec/spec_exprparse.h"
#include "tester/util/tests/util_test.h"
#include "tests/support/kyp_test.h"

namespace {

// Generates expression texts, runs each through the C++ parser, evaluator and printer, and has a
// Python program judge all the results in one batch. The script held here reads the variable table
// and the cases from standard input, redoes each case with its own tokenizer, parser and unit
// tables, and prints the mismatch count before the details. Gen builds the texts from a fixed
// seed, and the test sets up the same variables on both sides. Result lines are compared as
// strings, so a change to the line layout, unit tables or error codes has to be made on both
// sides.
const char* kOracle = R"PY(
import sys, struct, math, re
def bits(d): return struct.pack('>d', d).hex()
UNDEF = struct.unpack('>d', bytes.fromhex('47ddc00000000000'))[0]
def isundef(v): return v[0] == 9 or bits(v[1]) == '47ddc00000000000'
Z = [0]*9
ADD = [[0,1,9,9,9,9,9,0,0],[1,1,9,9,9,9,9,0,0],[9,9,2,9,9,9,9,0,0],[9,9,9,3,9,9,9,0,0],[9,9,9,9,4,9,9,0,0],[9,9,9,9,9,5,9,0,0],[9,9,9,9,9,9,6,0,0],Z,Z]
MUL = [[0,1,2,3,4,5,6,0,0],[1,1,2,3,4,5,6,0,0],[2,2,9,9,9,9,9,0,0],[3,3,9,9,9,9,9,0,0],[4,4,9,9,9,9,9,0,0],[5,5,9,9,9,9,1,0,0],[6,6,9,9,9,1,9,0,0],Z,Z]
DIV = [[0,1,9,9,9,6,5,0,0],[1,1,9,9,9,6,5,0,0],[2,2,9,9,9,9,9,0,0],[3,3,9,1,9,9,9,0,0],[4,4,9,9,1,9,9,0,0],[5,5,9,9,9,1,9,0,0],[6,6,9,9,9,9,1,0,0],Z,Z]
SCALES = [(1e-30,''),(1e-18,'a'),(1e-15,'f'),(1e-12,'p'),(1e-9,'n'),(1e-6,'u'),(1e-3,'m'),(1,' '),(1,'\t'),(1e3,'K'),(1e6,'M'),(1e9,'G'),(1e12,'T'),(1e15,''),(1e30,'')]
WORDS = [('volts',3),('amps',4),('amperes',4),('seconds',5),('hz',6),('hertz',6)]
SUFFIX = ['','','','V','A','s','Hz','','','']
def classify(t):
    m = re.match(r'[0-9.]*', t); num = m.group(0)
    if not any(c.isdigit() for c in num) or num.count('.') > 1: return 9, 0
    p = len(num); real = '.' in num
    if p < len(t) and t[p] in 'eE':
        q = p + 1
        if q < len(t) and t[q] in '+-': q += 1
        if not (q < len(t) and t[q].isdigit()): return 9, 0
        while q < len(t) and t[q].isdigit(): q += 1
        p = q; real = True
    value = float(t[:p]) if not t[:p].startswith('.') or len(t[:p]) > 1 else 0.0
    if p == len(t): return (1 if real else 0), value
    scale = 1.0
    for f, l in SCALES:
        if l and l == t[p]:
            scale = f; p += 1
            if l not in ' \t': real = True
            break
    while p < len(t) and t[p] in ' \t': p += 1
    rest = t[p:]
    if not rest: return (1 if real else 0), value * scale
    for w, u in WORDS:
        if len(rest) <= len(w) and w.startswith(rest.lower()): return u, value * scale
    return 9, 0
def to_string(kind, v, p=6):
    if kind == 9: return ''
    if bits(v) == '47ddc00000000000': return ''
    if kind == 0: return '%d' % int(v)
    m = 1.0 if v == 0.0 else abs(v)
    band = -1
    for i, (f, l) in enumerate(SCALES):
        if f <= m: band = i
    if m < 1e-30: s = '%g' % v; kind = 7
    elif m >= 1e30: s = '%g' % v; kind = 8
    elif band < 0 or not SCALES[band][1] or kind == 1: s = '%g' % v
    else:
        f, l = SCALES[band]; q = m / f
        d = p - 1 if q < 10 else p - 2 if q < 100 else p - 3
        s = ('%%%d.%df' % (p, d)) % (v / f)
        if d >= 1 and '.' in s: s = s.rstrip('0').rstrip('.')
        if l not in ' \t': s += l
    return (s + SUFFIX[kind]).rstrip(' \t')

class Err(Exception): pass
class Skip(Exception): pass
VARS = {}; FUN1 = {'ACOS','ASIN','ATAN','CEIL','COS','COSH','EXP','FABS','FLOOR','LOG','LOG10','SIN','SINH','SQRT','TAN','TANH'}
FUN2 = {'ATAN2','FREXP','LDEXP','MODF','POW'}; CONST = {'PI':3.141592653589793,'E':2.718281828459045,'DEG':57.29577951308232}
SKIP = {'Site1','Select1'}
# Unknown names become symbols through symbol creation, which repairs the
# name (mode 2: letters, digits, _ $ / : allowed; reserved names prefixed).
RESERVED = set("""binary output window period dont_care forcereg equationdefaults repeat loop edge timegen out timing
last_force timeset force pmode advantest direction mux last_drive directionreg scanChain tg reference waveset sec
symbolic in octal compare equationsheet atepin end timeplate scan pattern ms waveform call ns pingroup feedback bidir
ps us format force_or_z hexadecimal input decimal register when I subroutine O signal radix comparereg hex ims
scanCell dutpin initialp skip scanState vector exprset keySymbolStart Identifier Numeric Float Keyword ContextId EOF""".split())
def fix_name(n):
    n = ''.join(c if c.isalnum() or c in '_$/:' else '_' for c in n)
    k = 1
    while n[0].isdigit() or n in RESERVED:
        cand = 'a' + '_' * k + n
        if cand not in RESERVED: return cand
        k += 1
    return n
def tokenize(t, codes):
    toks = []; i = 0; pos = 0; line = 1
    while i < len(t):
        c = t[i]
        if c in '\n\r': i += 1; line += 1; pos = 0; continue
        if c in ' \t\b\f':
            while i < len(t) and t[i] in ' \t\b\f': i += 1; pos += 1
            continue
        if t.startswith('//', i):
            while i < len(t) and t[i] not in '\n\r': i += 1
            continue
        if t.startswith('/*', i):
            j = t.find('*/', i + 2); j = len(t) if j < 0 else j + 2
            line += t[i:j].count('\n') + t[i:j].count('\r'); pos += j - i; i = j; continue
        mh = re.match(r'0x[0-9a-f]+', t[i:])
        md = re.match(r'(\d+(\.\d+)?([eE][+-]?\d+)?|\.\d+)[GKMPTmnpufa]?[AHSVhsva]?[zZ]?', t[i:])
        lh = len(mh.group(0)) if mh else 0; ld = len(md.group(0)) if md else 0
        if lh and lh >= ld:
            u = int(mh.group(0)[2:], 16) & 0xffffffff
            if u >= 2**31: u -= 2**32
            i += lh; pos += lh; toks.append(('NUM', (0, float(u)), pos, line)); continue
        if ld:
            k, v = classify(t[i:i+ld])
            if k == 9: v = UNDEF
            i += ld; pos += ld; toks.append(('NUM', (k, v), pos, line)); continue
        two = t[i:i+2]
        if two in ('>=','<=','==','!=','&&','||','++','--'):
            i += 2; pos += 2; toks.append((two, None, pos, line)); continue
        if c.isalpha():
            m = re.match(r'[A-Za-z][A-Za-z0-9_.]*', t[i:]); name = m.group(0); i += len(name); pos += len(name)
            base, field = name, None
            if '.' in name and name.rsplit('.', 1)[1] in ('min','nom','max','acq'):
                base, field = name.rsplit('.', 1)
            if base in VARS: toks.append(('FIELD' if field else 'VAR', (base, field), pos, line))
            elif name in CONST: toks.append(('CONST', name, pos, line))
            elif name in FUN1: toks.append(('F1', name, pos, line))
            elif name in FUN2: toks.append(('F2', name, pos, line))
            elif name == 'Sheet1': toks.append(('SHEET', name, pos, line))
            elif name in SKIP: pass
            else: toks.append(('UNDEF', fix_name(name), pos, line))
            continue
        if c == '"' and '"' in t[i+1:]:
            j = t.index('"', i + 1); line += t[i:j].count('\n') + t[i:j].count('\r'); pos += j + 1 - i; i = j + 1
            toks.append(('STR', None, pos, line)); continue
        i += 1; pos += 1; toks.append((c, None, pos, line))
    toks.append(('END', None, pos, line))
    return toks

LEVELS = [{'||':70}, {'&&':69}, {'==':67,'!=':68}, {'<':60,'>':62,'<=':66,'>=':65}, {'+':43,'-':45}, {'*':42,'/':47,'%':37}, {'^':94}]
class P:
    def __init__(s, toks, text, codes): s.t = toks; s.i = 0; s.text = text; s.codes = codes
    def peek(s): return s.t[s.i][0]
    def adv(s): s.i += 1
    def err(s):
        tok = s.t[s.i]
        if tok[3] == 1: s.codes.append(12)
        raise Err()
    def expect(s, k):
        if s.peek() != k: s.err()
        s.adv()
    def primary(s, exprpos):
        k, v = s.t[s.i][0], s.t[s.i][1]
        if k == '(':
            s.adv()
            if exprpos:
                e, lvl = s.expression(); s.expect(')'); return ('()', e), lvl
            e = s.arith(); s.expect(')'); return ('()', e), 'A'
        if k == 'NUM': s.adv(); return ('num', v), 'A'
        if k == 'VAR': s.adv(); return ('var', v[0]), 'A'
        if k == 'FIELD': s.adv(); return ('field', v), 'A'
        if k == 'CONST': s.adv(); return ('const', v), 'A'
        if k == 'F1':
            s.adv(); s.expect('('); a = s.arith(); s.expect(')'); return ('f1', v, a), 'A'
        if k == 'F2':
            s.adv(); s.expect('('); a = s.arith(); s.expect(','); b = s.arith(); s.expect(')'); return ('f2', v, a, b), 'A'
        if k == 'UNDEF': s.adv(); s.codes.append(13); return ('undef', v), 'A'
        s.err()
    def unary(s, exprpos):
        if s.peek() == '-': s.adv(); e, _ = s.unary(False); return ('neg', e), 'A'
        if s.peek() == '+': s.adv(); return s.unary(False)
        return s.primary(exprpos)
    def binary(s, level, exprpos):
        if level > 6: return s.unary(exprpos)
        left, lvl = s.binary(level + 1, exprpos)
        while s.peek() in LEVELS[level]:
            if lvl == 'E': s.err()
            op = s.peek(); s.adv()
            right, _ = s.binary(level + 1, False)
            left, lvl = ('bin', op, left, right), 'A'
        return left, lvl
    def arith(s): return s.binary(2, False)[0]
    def expression(s):
        c, lvl = s.binary(0, True)
        if s.peek() != '?':
            if lvl == 'A' and not (c[0] == 'bin' and c[1] in ('&&','||')): return c, 'A'
            return c, 'E'
        s.adv(); a, _ = s.expression(); s.expect(':'); b, _ = s.expression()
        return ('?', c, a, b), 'E'

def snap(x): return 0.0 if abs(x) < 1e-12 else x
def U(kind=9): return (kind, UNDEF)
def fin(kind, v): return U() if kind == 9 else (kind, v)
def ev(e, codes):
    t = e[0]
    if t == 'num': return e[1]
    if t == 'var':
        k, v, mn = VARS[e[1]]; return (k, v)
    if t == 'field':
        k, v, mn = VARS[e[1][0]]; return (k, mn) if e[1][1] == 'min' else (9, UNDEF)
    if t == 'const': return (1, snap(CONST[e[1]]))
    if t == 'f1':
        a = ev(e[2], codes)
        if isundef(a): return U(1)
        r = c_f1(e[1], a[1])
        return (1, r if math.isnan(r) else snap(r))
    if t == 'f2':
        a = ev(e[2], codes); b = ev(e[3], codes)
        if isundef(a) or isundef(b): return U(1)
        n = e[1]
        try:
            if n == 'MODF': r = math.modf(a[1])[0]
            elif n == 'FREXP': r = math.frexp(a[1])[0]
            elif n == 'LDEXP': r = math.ldexp(a[1], int(b[1]))
            elif n == 'ATAN2': r = math.atan2(a[1], b[1])
            else: r = math.pow(a[1], b[1])
        except (ValueError, OverflowError): raise Skip()
        return (1, snap(r))
    if t == 'neg':
        a = ev(e[1], codes)
        if isundef(a): return U(a[0])
        return (a[0], -snap(a[1]))
    if t == '()': return ev(e[1], codes)
    if t == '?':
        c = ev(e[1], codes)
        return ev(e[3] if (not isundef(c) and c[1] == 0.0) else e[2], codes)
    if t == 'undef': return U()
    op = e[1]; a = ev(e[2], codes); b = ev(e[3], codes)
    und = isundef(a) or isundef(b)
    if op in ('<','>','<=','>=','==','!='):
        if und: return U(1)
        r = {'<': a[1] < b[1], '>': a[1] > b[1], '<=': a[1] <= b[1], '>=': a[1] >= b[1], '==': a[1] == b[1], '!=': a[1] != b[1]}[op]
        return (1, 1.0 if r else 0.0)
    table = ADD if op in ('+','-','&&','||') else MUL if op in ('*','^') else DIV
    m = 0.0
    if op == '/':
        if b[1] == 0.0: codes.append(15); und = True
        elif und: pass
        elif b[1] < 0: codes.append(15); m = 0.0
        else: m = snap(a[1] / b[1])
    elif not und:
        try:
            if op == '+': m = snap(a[1] + b[1])
            elif op == '-': m = snap(a[1] - b[1])
            elif op == '*': m = snap(a[1] * b[1])
            elif op == '%': m = snap(math.fmod(a[1], b[1])) if b[1] != 0 else math.nan
            elif op == '^': m = snap(math.pow(a[1], b[1]))
            elif op == '&&': m = 1.0 if (a[1] != 0 and b[1] != 0) else 0.0
            elif op == '||': m = 1.0 if (a[1] != 0 or b[1] != 0) else 0.0
        except (ValueError, OverflowError, ZeroDivisionError): raise Skip()
    if a[0] == 9 or b[0] == 9: kind = 9
    else:
        kind = table[a[0]][b[0]]
        if kind == 9: codes.append(15)
    return fin(kind, UNDEF if und else m)

OPTXT = {'()':None}
def text(e):
    t = e[0]
    if t == 'num': return to_string(e[1][0], e[1][1])
    if t == 'var': return e[1]
    if t == 'field': return e[1][0] + '.' + e[1][1]
    if t == 'const': return e[1]
    if t == 'f1': return e[1] + '(' + text(e[2]) + ')'
    if t == 'f2': return e[1] + '(' + text(e[2]) + ',' + text(e[3]) + ')'
    if t == 'neg': return '-' + text(e[1])
    if t == '()': return '(' + text(e[1]) + ')'
    if t == '?': return text(e[1]) + '?' + text(e[2]) + ':' + text(e[3])
    if t == 'undef': return '<' + e[1] + '>'
    return text(e[2]) + e[1] + text(e[3])

def c_f1(name, x):
    try:
        return float({'FABS': math.fabs}.get(name, getattr(math, name.lower()))(x))
    except ValueError:
        return -math.inf if name in ('LOG', 'LOG10') and x == 0 else math.nan
    except OverflowError:
        return math.copysign(math.inf, x) if name == 'SINH' else math.inf

def fmt(v):
    return 'nan' if math.isnan(v) else bits(v)

parts = sys.stdin.read().split('\n@@\n')
for spec in parts[0].split(';'):
    n, k, v, mn = spec.split(',')
    VARS[n] = (int(k), float.fromhex(v), float.fromhex(mn))
bad = []
for case in parts[1:]:
    if not case.strip(): continue
    src, got = case.split('\n=>\n')
    codes = []
    try:
        p = P(tokenize(src, codes), src, codes)
        tree, _ = p.expression()
        if p.peek() != 'END': p.err()
    except Err:
        tree = None
    if tree is None:
        want = 'R ' + ','.join(map(str, codes))
    else:
        try:
            r = ev(tree, codes)
        except Skip:
            continue  # a C library corner the oracle does not model
        want = 'A %s %d %s %s' % (fmt(r[1]), r[0], ','.join(map(str, codes)), text(tree))
    want = want.strip()
    if want != got.strip():
        bad.append(repr(src) + '\n  got  ' + got.strip() + '\n  want ' + want)
print('%d mismatches' % len(bad))
print('\n'.join(bad[:15]))
)PY";

}  // namespace

namespace {

// One row feeds both sides: the test stores it in a symbol and also writes it into the header for
// the script. kind indexes the script's ADD, MUL and DIV tables, where 0 is an integer, 1 a plain
// real, and 3 to 6 print with V, A, s and Hz.
struct Var {
  const char* name;
  int kind;
  double value, min;
};
// The kinds are spread so that the unit rules get used. s*h is 1e-9 * 1e6 = 1e-3 with kind 1, a*v
// is 4.5 with kind 3, and v+i mixes kinds 3 and 4, which gives an undefined result and code 15.
// The 0 listed as the value of u is a placeholder that the test replaces with the undefined value.
const Var kVars[] = {{"a", 0, 3, 1},      {"b", 1, 2.5, 2},     {"v", 3, 1.5, 1.2}, {"i", 4, 0.002, 0.001},
                     {"s", 5, 1e-9, 5e-10}, {"h", 6, 1e6, 5e5}, {"t", 2, 0, 0},     {"u", 1, 0, 0}};

std::string hexd(double d) {
  char b[64];
  // Hexadecimal floating point loses no bits, and float.fromhex on the Python side reads it back
  // exactly. A decimal form with too few digits could make the two sides start from different
  // values.
  std::snprintf(b, sizeof b, "%a", d);
  return b;
}

// Gives the exact bit pattern, so results that differ in the last bit, or 0 and -0, count as
// different. 1.0 becomes 3ff0000000000000.
std::string bits(double d) {
  // Only NaN differs from itself. Its sign and payload may vary between math libraries, so both
  // sides write the same word for it.
  if (d != d) return "nan";
  unsigned char b[8];
  std::memcpy(b, &d, 8);
  char out[17];
  // Reading the bytes from last to first gives big-endian order on a little-endian machine, which
  // matches the script's '>d' packing. Each call writes two digits and a terminator that the next
  // call overwrites; the last terminator lands in out[16].
  for (int i = 0; i < 8; ++i) std::snprintf(out + 2 * i, 3, "%02x", b[7 - i]);
  return out;
}

struct Gen {
  // The same seed gives the same sequence of numbers, but one more or one fewer draw changes the
  // texts that follow. The order in which the compiler evaluates the operands of + also affects
  // which draw goes where.
  std::mt19937 rng;
  // n must be above zero because of the remainder. The callers pass the length of the array they
  // index, so an entry added to a list is not chosen until the matching number is raised as well.
  int pick(int n) { return static_cast<int>(rng() % n); }
  // Puts a separator between tokens, including a tab and a comment, which both tokenizers have to
  // skip without changing the result.
  std::string sp() {
    static const char* s[] = {"", "", "", " ", "  ", " /*c*/ ", "\t"};
    return s[pick(7)];
  }
  std::string leaf(int depth) {
    // The literals cover the number forms: 0x1f is 31 with kind 0, 7K is 7000 with kind 1, and
    // .5uS is 5e-7 with kind 5, printed back as 500ns. 1e-13 lies below the 1e-12 limit under
    // which results snap to zero, so 1e-13 stands as a literal but 1e-13+0 gives 0.
    static const char* nums[] = {"1", "2", "0", "3.5", "1e-13", "0x1f", "5ns", "3.3V", "100MHz", "2.5e-3A", ".5uS",
                                 "2mV", "10", "7K", "0.25", "1e3", "4"};
    // Several names are special cases. q is not a symbol, so it parses with code 13 and prints as
    // <q>. b.nom is a field that is not set and reads as undefined. In Site1 a the script drops
    // the site name and keeps a.
    static const char* names[] = {"a", "b", "v", "i", "s", "h", "t", "u", "a.min", "v.min", "b.nom",
                                  "PI", "E", "DEG", "q", "Site1 a"};
    // Past depth 3 the function case drops out, so a leaf there is a number or a name and the
    // recursion through function arguments ends.
    switch (depth > 3 ? pick(3) : pick(4)) {
      case 0:
      case 1: return nums[pick(17)];
      case 2: return names[pick(16)];
      default: {
        static const char* f1[] = {"SQRT", "FABS", "FLOOR", "CEIL", "COS", "SIN", "ATAN", "EXP", "LOG10", "TANH"};
        static const char* f2[] = {"POW", "ATAN2", "MODF", "FREXP", "LDEXP"};
        // Arguments come from arith and not from expression, since the script's grammar accepts
        // neither && and || nor a conditional inside a function call.
        if (pick(2)) return std::string(f1[pick(10)]) + "(" + arith(depth + 1) + ")";
        return std::string(f2[pick(5)]) + "(" + arith(depth + 1) + "," + sp() + arith(depth + 1) + ")";
      }
    }
  }
  // Operands are joined without added parentheses, so the parser's precedence decides the tree and
  // not the order of generation. In the script a minus sign binds tighter than ^, so -2^2 is
  // (-2)^2 = 4.
  std::string arith(int depth) {
    if (depth > 3 || pick(3) == 0) return leaf(depth);
    static const char* ops[] = {"+", "-", "*", "/", "%", "^", "<", ">", "<=", ">=", "==", "!="};
    switch (pick(6)) {
      // When the inner text also starts with a minus, the result starts with --, which is a single
      // token that no rule of the grammar accepts. Such a text is rejected with code 12 even
      // without a mutation.
      case 0: return "-" + arith(depth + 1);
      case 1: return "(" + arith(depth + 1) + ")";
      default: return arith(depth + 1) + sp() + ops[pick(12)] + sp() + arith(depth + 1);
    }
  }
  // Keeps && and || above the arithmetic level, where the grammar allows them. Chains grow to the
  // left and end at depth 3 at the latest.
  std::string logical(int depth) {
    if (depth > 2 || pick(2)) return arith(depth);
    return logical(depth + 1) + sp() + (pick(2) ? "&&" : "||") + sp() + arith(depth);
  }
  // A conditional evaluates just the branch it selects, yet unknown names are reported while
  // parsing. So 0?q:1 gives 1 and still carries code 13 for the branch not taken. Past depth 2
  // only logical is left, which bounds the nesting.
  std::string expression(int depth) {
    switch (depth > 2 ? 0 : pick(4)) {
      case 0:
      case 1: return logical(depth);
      case 2: return "(" + expression(depth + 1) + ")";
      default: return logical(depth + 1) + sp() + "?" + sp() + expression(depth + 1) + sp() + ":" + sp() + expression(depth + 1);
    }
  }
  // Makes one random edit, so most of the text stays close to valid and errors turn up at varied
  // places. The result may still be a valid expression.
  std::string mutate(std::string t) {
    static const char* ins[] = {"&&", "--", "5 V", "1kHz", "0x1F", "(", ")", "?", ":", "\"s\"", ",", "\n"};
    switch (pick(3)) {
      case 0: {  // drop a character run
        // pick(0) would divide by zero, so an empty text is returned as it is. The other two cases
        // use position 0 instead.
        if (t.empty()) return t;
        size_t p = pick(static_cast<int>(t.size()));
        // The run may reach past the end of the text; erase then stops at the end.
        return t.erase(p, 1 + pick(3));
      }
      case 1: {  // double a piece
        size_t p = t.empty() ? 0 : pick(static_cast<int>(t.size()));
        // The piece is inserted in front of itself: in a+b, position 1 with length 1 gives a++b,
        // whose ++ is one token and a syntax error.
        return t.insert(p, t.substr(p, 1 + pick(3)));
      }
      default: {
        size_t p = t.empty() ? 0 : pick(static_cast<int>(t.size()) + 1);
        return t.insert(p, ins[pick(12)]);
      }
    }
  }
};

TEST(SpecOracle, RandomAndMutatedTextsAgreeWithPythonModel) {
  SpecErrorClear(0);
  SpecInstance* in = nullptr;
  ss_instance(&in);
  std::string header;
  for (const Var& v : kVars) {
    SpecSymbol* s = sym_create(v.name, SYM_VARIABLE, 0, nullptr);
    s->sheetId = 0;
    // Has to match the kind sent in the header, because the script derives the unit of every
    // result from it.
    s->valueKind = v.kind;
    SpecValue x{};
    x.unit = v.kind;
    x.value = std::strcmp(v.name, "u") == 0 ? SpecUndefinedValue() : v.value;
    sym_setValue(s, 0, 0, &x);
    // x keeps its unit, so the minimum has the same kind as the value. For u the minimum is a
    // defined 0 although its value is undefined.
    x.value = v.min;
    sym_setMin(s, 0, &x);
    in->variables.push_back(s);
    // The parser can resolve a name only if it is in the symbol table; otherwise it would be
    // treated as unknown, like q.
    lst_hashInsert(in->symbols, s);
    if (!header.empty()) header += ";";
    header += std::string(v.name) + "," + std::to_string(v.kind) + "," + hexd(std::strcmp(v.name, "u") == 0 ? SpecUndefinedValue() : v.value) + "," + hexd(v.min);
  }
  Gen g{std::mt19937(2027)};
  std::string input = header;
  for (int n = 0; n < 4000; ++n) {
    std::string text = g.expression(0);
    // One case in three is edited, 1333 of the 4000 with n = 2, 5, up to 3998. The others follow
    // the grammar apart from a chance double minus.
    if (n % 3 == 2) text = g.mutate(text);
    // These two strings separate the records and their halves, so a text holding one would break
    // the script's split.
    if (text.find("\n@@\n") != std::string::npos || text.find("\n=>\n") != std::string::npos) continue;
    // The codes below are read from the whole log, so reports from the previous case would
    // otherwise be counted again.
    SpecErrorClear(0);
    SpecExpr* e = ss_parseExpression(in, text.c_str());
    std::string line;
    if (e) {
      // Evaluation has to come before the log is read, because it adds its own reports after those
      // of the parser. The tree is printed before it is freed.
      SpecValue v = expr_eval(in, e, 0, nullptr);
      std::string t;
      expr_sprintf(e, t);
      expr_free(e);
      line = "A " + bits(v.value) + " " + std::to_string(v.unit) + " ";
      std::string codes;
      // Order and repeats count. In a/t the zero divisor and the unit clash each report, so both
      // sides have to list 15,15.
      for (int i = 0; i < InfoLogEntries(); ++i) {
        int code = InfoLogEntryAt(i)->table[InfoLogEntryAt(i)->row].code;
        // The script models no codes outside this range. For a.mi, cut from a.min, it expects the
        // repaired name a_mi with code 13 and nothing about the repair.
        if (code >= 12 && code <= 15) codes += (codes.empty() ? "" : ",") + std::to_string(code);
      }
      line += codes + " " + t;
    } else {
      // A rejected text has no value or printed form, so its codes are all there is to compare.
      // For q+ they are 13 for the name, then 12 for the missing operand.
      std::string codes;
      for (int i = 0; i < InfoLogEntries(); ++i) {
        int code = InfoLogEntryAt(i)->table[InfoLogEntryAt(i)->row].code;
        if (code >= 12 && code <= 15) codes += (codes.empty() ? "" : ",") + std::to_string(code);
      }
      line = "R " + codes;
    }
    input += "\n@@\n" + text + "\n=>\n" + line;
  }
  input += "\n@@\n";
  // The script gets all cases in one run. It leaves out those where its own math call raises an
  // error, such as a power that overflows, so not every text is necessarily compared.
  std::string out = qrbtest::run_python(kOracle, input);
  // The count has to stand at the very start, so 10 mismatches or output from a failed script
  // cannot pass. On failure the output shows up to 15 differing cases.
  EXPECT_EQ(out.substr(0, 13), "0 mismatches\n") << out;
  SpecErrorClear(0);
  ss_free(in);
}

}  // namespace
