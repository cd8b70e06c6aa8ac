#!/usr/bin/env python3
"""SM4's S-box as an affine map around AES's S-box.

GB/T 32907's S-box is inversion in GF(2^8) modulo
f(x) = x^8 + x^7 + x^6 + x^5 + x^4 + x^2 + 1 with the affine map
A(x) = M x + 0xd3 (M the circulant of 0xa7, rows 0xa7 rotated) on both sides:
    S_sm4(x) = A(inv_f(A(x))).
FIPS 197's S-box is S_aes(y) = Aff(inv_g(y)) with g = x^8 + x^4 + x^3 + x + 1.
A field isomorphism phi: GF(2^8)/f -> GF(2^8)/g (x -> a root of f in the AES
field) carries inversion over: inv_f = phi^-1 inv_g phi, so
    S_sm4(x) = Mout S_aes(Min x + cin) + cout
with Min = phi M, cin = phi 0xd3, Mout = M phi^-1 Aff^-1 and
cout = Mout 0x63 + 0xd3. This script finds the matrices, checks the identity
on all 256 inputs against the published table, and prints the constants that
algo/cipher/sm4_sbox.h uses: the nibble tables of the two affine maps (for the
PSHUFB lookups of the AES-NI path) and the rows of Min/Mout as bit masks (for
the bitsliced portable S-box).
"""

SM4 = bytes.fromhex(
    "d690e9fecce13db716b614c228fb2c052b679a762abe04c3aa441326498606999c4250f491ef987a33540b43edcfac62"
    "e4b31ca9c908e89580df94fa758f3fa64707a7fcf37317ba83593c19e6854fa8686b81b27164da8bf8eb0f4b70569d35"
    "1e240e5e6358d1a225227c3b01217887d40046579fd327524c3602e7a0c4c89eeabf8ad240c738b5a3f7f2cef96115a1"
    "e0ae5da49b341a55ad933230f58cb1e31df6e22e8266ca60c02923ab0d534e6fd5db3745defd8e2f03ff6a726d6c5b51"
    "8d1baf92bbddbc7f11d95c411f105ad80ac13188a5cd7bbd2d74d012b8e5b4b08969974a0c96777e65b9f109c56ec684"
    "18f07dec3adc4d2079ee5f3ed7cb3948")


def gmul(a, b, poly):
    r = 0
    while b:
        if b & 1:
            r ^= a
        b >>= 1
        a <<= 1
        if a & 0x100:
            a ^= poly
    return r


def ginv(a, poly):
    if a == 0:
        return 0
    r = 1
    for _ in range(254):
        r = gmul(r, a, poly)
    return r


F, G = 0x1F5, 0x11B


def rotl8(x, n):
    return ((x << n) | (x >> (8 - n))) & 0xFF


# Matrices as lists of 8 columns: column j is the image of bit j.
def apply(cols, x):
    r = 0
    for j in range(8):
        if (x >> j) & 1:
            r ^= cols[j]
    return r


def mat(fn):
    return [fn(1 << j) for j in range(8)]


def compose(a, b):  # a after b
    return [apply(a, c) for c in b]


def invert(cols):
    table = {apply(cols, x): x for x in range(256)}
    assert len(table) == 256
    return mat(lambda y: table[y])


def sm4_linear(x):  # the circulant of 0xa7: output bit i is the parity of x under 0xa7 rotated left by i
    r = 0
    for i in range(8):
        r |= (bin(rotl8(0xA7, i) & x).count("1") & 1) << i
    return r


def aes_affine(x):
    return x ^ rotl8(x, 1) ^ rotl8(x, 2) ^ rotl8(x, 3) ^ rotl8(x, 4)


M = mat(sm4_linear)
assert all(SM4[x] == sm4_linear(ginv(sm4_linear(x) ^ 0xD3, F)) ^ 0xD3 for x in range(256)), "SM4 structure"

AES = bytes(aes_affine(ginv(y, G)) ^ 0x63 for y in range(256))
assert AES[0] == 0x63 and AES[1] == 0x7C and AES[0x53] == 0xED

# A root of f in the AES field; x^j -> root^j is then a ring map, hence a field isomorphism.
def poly_at(r):
    acc, p = 0, 1
    for j in range(9):
        if (F >> j) & 1:
            acc ^= p
        p = gmul(p, r, G)
    return acc


root = next(r for r in range(2, 256) if poly_at(r) == 0)
powers = [1]
for _ in range(7):
    powers.append(gmul(powers[-1], root, G))
PHI = powers
assert all(apply(PHI, gmul(a, b, F)) == gmul(apply(PHI, a), apply(PHI, b), G)
           for a in range(256) for b in range(256)), "isomorphism"

AFF = mat(aes_affine)
MIN = compose(PHI, M)
CIN = apply(PHI, 0xD3)
MOUT = compose(compose(M, invert(PHI)), invert(AFF))
COUT = apply(MOUT, 0x63) ^ 0xD3
assert all(SM4[x] == apply(MOUT, AES[apply(MIN, x) ^ CIN]) ^ COUT for x in range(256)), "composition"


def nibble_tables(cols, c):
    lo = [apply(cols, n) ^ c for n in range(16)]
    hi = [apply(cols, n << 4) for n in range(16)]
    return lo, hi


def rows(cols):  # row i as a mask of the input bits that output bit i sums
    return [sum(((cols[j] >> i) & 1) << j for j in range(8)) for i in range(8)]


def hx(v):
    return ", ".join("0x%02x" % b for b in v)


lo, hi = nibble_tables(MIN, CIN)
print("in  lo:", hx(lo))
print("in  hi:", hx(hi))
lo, hi = nibble_tables(MOUT, COUT)
print("out lo:", hx(lo))
print("out hi:", hx(hi))
print("Min rows:", hx(rows(MIN)), " cin: 0x%02x" % CIN)
print("Mout rows:", hx(rows(MOUT)), " cout: 0x%02x" % COUT)
