// "国密SM": SM2 key pairs, signatures, encryption and key agreement, SM3,
// SM4 and SM9.
#include "catalogue/rows.h"
#include "items/cipher/aead_items.h"
#include "items/cipher/sm4_items.h"
#include "items/digest/digest_items.h"
#include "items/sm2/sm2_exchange_example.h"
#include "items/sm2/sm2_items.h"
#include "items/sm9/sm9_examples.h"
#include "items/sm9/sm9_fields.h"
#include "items/sm9/sm9_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off

namespace {

using fields::kAad;
using fields::kAeadData;
using fields::kBlockData16;
using fields::kBlockMode;
using fields::kCcmNonce;
using fields::kCcmTag;
using fields::kCcmTagLength;
using fields::kEncryptOrDecrypt;
using fields::kGcmIv;
using fields::kGcmTag;
using fields::kGcmTagLength;
using fields::kHexMessage;
using fields::kIv16;
using fields::kKey16;
using fields::kRole;
using fields::kSm9Cipher;
using fields::kSm9Ciphertext;
using fields::kSm9EncKey;
using fields::kSm9EncMasterKey;
using fields::kSm9EncMasterPublicKey;
using fields::kSm9ExchangeKey;
using fields::kSm9ExchangeRandom;
using fields::kSm9IdA;
using fields::kSm9IdB;
using fields::kSm9Message;
using fields::kSm9PeerConfirmation;
using fields::kSm9PeerR;
using fields::kSm9Random;
using fields::kSm9RecipientId;
using fields::kSm9SignKey;
using fields::kSm9SignMasterKey;
using fields::kSm9SignMasterPublicKey;
using fields::kSm9SignatureH;
using fields::kSm9SignatureS;
using fields::kSm9UserId;
using fields::kTraceSwitch;

// --- SM2 (GB/T 32918) and SM3 ---------------------------------------------------
// The SM2 and SM3 rows take a message of whole byte pairs: an odd byte count
// is refused like an empty one.
const FieldDecl kEvenMessage{.zh = u"消息", .en = "message", .option = "message", .kind = FieldKind::Hex,
                             .ruleZh = u"hex，偶数个字节，不可空", .ruleEn = "hex, an even number of bytes, not empty"};
// Tighter than kEvenMessage, because the ciphertext is longer than the message: C1 takes 64 bytes
// and C3, an SM3 digest, 32, so 19904 bytes of message give 19904 + 96 = 20000 bytes. The row's
// 16-byte example gives 112. A change to this range belongs in both rule texts.
const FieldDecl kSm2PlainMessage{.zh = u"消息", .en = "message", .option = "message", .kind = FieldKind::Hex,
                                 .ruleZh = u"hex，偶数个字节，2~19904字节",
                                 .ruleEn = "hex, an even number of bytes, 2 to 19904"};
// Sits in InputB in every SM2 row that uses it: key generation writes it there, and signing,
// encryption, decryption and key agreement read it from the same box, so the steps can follow each
// other without copying. SecretHex sets it apart from the public values, which are plain Hex. The
// 32 bytes are 64 hex digits, with leading zeros written out.
const FieldDecl kSm2PrivateKey{.zh = u"私钥", .en = "private key", .option = "private-key",
                               .kind = FieldKind::SecretHex, .ruleZh = u"hex，32字节", .ruleEn = "hex, 32 bytes"};
// The public key is split over two boxes, x here and y in the next, without the 04 that often
// precedes an uncompressed point. A coordinate that begins with a zero byte still has to be given
// with all 64 digits. The key agreement row wants the two joined instead: InputC followed by
// InputD from key generation make its 64-byte peer key.
const FieldDecl kSm2PublicKeyX{.zh = u"公钥x", .en = "public key x", .option = "public-key-x", .kind = FieldKind::Hex,
                               .ruleZh = u"hex，32字节", .ruleEn = "hex, 32 bytes"};
// Goes with kSm2PublicKeyX in InputC and InputD, and the two must come from the same key pair.
// Signing reads them as well as the private key, because SM2 hashes the signer's public key and
// user ID into the digest that is signed. The decryption row lists neither: C1 and the private key
// are enough to recover the message.
const FieldDecl kSm2PublicKeyY{.zh = u"公钥y", .en = "public key y", .option = "public-key-y", .kind = FieldKind::Hex,
                               .ruleZh = u"hex，32字节", .ruleEn = "hex, 32 bytes"};
// SM2 hashes the length of the ID as a 16-bit count of bits, so 8191 bytes (65528 bits) is the
// most that fits, and 8190 is the largest even number below that. Signer and verifier must give
// the same ID, or the signature does not verify. The signing example is 16 bytes: the ASCII digits
// 1 to 8, then 01 to 08.
const FieldDecl kSm2UserId{.zh = u"用户ID", .en = "user ID", .option = "user-id", .kind = FieldKind::Hex,
                           .ruleZh = u"hex，偶数个字节，2~8190字节", .ruleEn = "hex, an even number of bytes, 2 to 8190"};
// k of a signature or an encryption: the number is taken as an integer and
// InputF gets a fresh one after each use.
const FieldDecl kSm2Random{.zh = u"随机数", .en = "random number", .option = "random", .kind = FieldKind::SecretHex,
                           .ruleZh = u"hex，偶数个字节，值1~n-1，空则由系统生成，用后换新",
                           .ruleEn = "hex, an even number of bytes, 1 to n-1; empty draws one; renewed after use",
                           .optional = true};
// For verification, which needs no random number. InputF may still hold the one left by key
// generation or signing, so the box is declared, with what it accepts, rather than left out of the
// row. Empty is fine; 01 02 passes, while the three bytes 01 02 03 break the even-count rule
// although the value would not be used.
const FieldDecl kSm2UnusedRandom{.zh = u"随机数", .en = "random number", .option = "random",
                                 .kind = FieldKind::SecretHex, .ruleZh = u"不用；填了则须为偶数个字节的hex",
                                 .ruleEn = "not used; when given, hex of an even number of bytes", .optional = true};
// Unlike kSm2UnusedRandom it is not optional: decryption wants the box filled. Right after an
// encryption it is, since that run leaves a fresh number in InputF. Someone who pastes in a
// ciphertext from elsewhere has to enter something, such as 00 01; the value has no effect on the
// message recovered.
const FieldDecl kSm2DecryptRandom{.zh = u"随机数", .en = "random number", .option = "random",
                                  .kind = FieldKind::SecretHex, .ruleZh = u"不用，但须为偶数个字节的hex，不可空",
                                  .ruleEn = "not used, but hex of an even number of bytes, not empty"};
// Signing writes r to InputG and verification reads it from there, so verification can follow
// signing directly. The verification row has no example writes for that reason: choosing it leaves
// the message, the public key, the ID and the signature in their boxes as the signing run left
// them.
const FieldDecl kSm2SignatureR{.zh = u"签名r", .en = "signature r", .option = "signature-r", .kind = FieldKind::Hex,
                               .ruleZh = u"hex，32字节", .ruleEn = "hex, 32 bytes"};
// The second half of the signature, in InputH. The two halves are raw 32-byte numbers, not a DER
// sequence: a signature received as 64 bytes r || s is cut after byte 32, and one in DER has to be
// taken apart first, with each number brought to 32 bytes.
const FieldDecl kSm2SignatureS{.zh = u"签名s", .en = "signature s", .option = "signature-s", .kind = FieldKind::Hex,
                               .ruleZh = u"hex，32字节", .ruleEn = "hex, 32 bytes"};
// Encryption puts it in InputG, decryption reads it from InputA, and the decryption row's copyOf
// carries it over when that item is chosen. For a 16-byte message the 112 bytes are C1 in bytes 0
// to 63, C3 in 64 to 95 and C2 in 96 to 111. A ciphertext in C1 C2 C3 order must be rearranged
// before it is entered, and a leading 04 removed, or every part is read from the wrong place.
const FieldDecl kSm2Ciphertext{.zh = u"密文", .en = "ciphertext", .option = "ciphertext", .kind = FieldKind::Hex,
                               .ruleZh = u"hex，C1C3C2顺序，C1为64字节x||y不带04",
                               .ruleEn = "hex, C1 C3 C2 in that order, C1 as x || y (64 bytes) without 04"};
// One box for both coordinates, because key agreement fills all eight input boxes and has none to
// spare for y. There is no box for one's own public key either; it follows from the private key in
// InputB. With keys from the key generation row, the peer's InputC and InputD are pasted here one
// after the other, 32 + 32 bytes.
const FieldDecl kSm2PeerPublicKey{.zh = u"对方公钥", .en = "peer public key", .option = "peer-public-key",
                                  .kind = FieldKind::Hex, .ruleZh = u"hex，x||y，64字节",
                                  .ruleEn = "hex, x || y, 64 bytes"};
// Takes odd lengths too, unlike kSm2UserId, up to the full 8191 bytes: 8191 * 8 = 65528 still fits
// the 16-bit length, 8192 * 8 = 65536 does not. The two sides hold the same pair of IDs the other
// way round: what A enters in InputD, B enters in InputE. If they differ, the two sides derive
// different keys.
const FieldDecl kSm2PeerUserId{.zh = u"对方用户ID", .en = "peer user ID", .option = "peer-user-id",
                               .kind = FieldKind::Hex, .ruleZh = u"hex，1~8191字节", .ruleEn = "hex, 1 to 8191 bytes"};
// Shares its names and its option with kSm2UserId, but not its rule, so it needs a declaration of
// its own: the signing rows ask for an even count, key agreement does not. An ID of three bytes,
// such as 41 42 43, is good here and refused there.
const FieldDecl kSm2OwnUserId{.zh = u"用户ID", .en = "user ID", .option = "user-id", .kind = FieldKind::Hex,
                              .ruleZh = u"自己的ID，hex，1~8191字节", .ruleEn = "one's own ID, hex, 1 to 8191 bytes"};
// Kept after the run, where kSm2Random is replaced, because each side computes twice with the same
// r. A's first run sends RA, made from r; its next run must use that r again, or the key and the
// check values would not belong to the RA that B has already used. The row therefore declares it
// inOut. The example value goes with the example private key, and is to be cleared when one's own
// key is used.
const FieldDecl kSm2ExchangeRandom{.zh = u"随机数", .en = "random number", .option = "random",
                                   .kind = FieldKind::SecretHex,
                                   .ruleZh = u"自己的r，hex，32字节，空则由系统生成并留在这里",
                                   .ruleEn = "one's own r, hex, 32 bytes; empty draws one and keeps it here",
                                   .optional = true};
// The length tells how far the exchange has come. A starts with the box empty and gets RA; B
// enters RA, 64 bytes, and gets the key with RB || SB; A enters those 96 bytes, and SB is checked
// before the key is given; B then enters RA || SA, 96 bytes again, to have SA checked. The last 32
// bytes are the confirmation value, an SM3 digest, which is why no other lengths occur.
const FieldDecl kSm2PeerValue{.zh = u"对方的值", .en = "peer value", .option = "peer-value", .kind = FieldKind::Hex,
                              .ruleZh = u"hex，对方的R (64字节)或R||S (96字节)，A第1步为空",
                              .ruleEn = "hex, the peer's R (64 bytes) or R || S (96 bytes); empty in A's first run",
                              .optional = true};
// Counted in bytes, so the example's 16 asks for a 128-bit key, enough for SM4. The key is derived
// from SM3 digests of 32 bytes each: 16 bytes take part of one, and the largest length, 1024,
// takes 32 of them. Both sides must enter the same number to end up with the same key.
const FieldDecl kSm2KeyLength{.zh = u"密钥长度", .en = "key length", .option = "key-length", .kind = FieldKind::Number,
                              .ruleZh = u"十进制字节数，1~1024", .ruleEn = "bytes, decimal, 1 to 1024"};

}  // namespace

// The SM2 rows are made to be run one after another through shared boxes. Key generation fills
// InputB, InputC, InputD and InputF; signing and encryption read those and leave their results in
// InputG, or InputG and InputH; verification and decryption start from there. Decryption's copyOf
// takes whatever InputG holds at the moment the item is chosen, so encryption has to be run before
// that, not afterwards; if signing ran last, InputA receives r instead of a ciphertext. Moving a
// value to another box in one row means moving it in the rows that follow too.
Category chineseCiphers()
{
    // The SM2 rows and SM3 set fixedTexts, while the SM4 and SM9 rows leave it false, so a change
    // of wording is open to the latter alone. Both intro lines go to Result each time the category
    // is chosen. Examples overwrite just the boxes they name, and a put with empty text clears
    // one: SM4_GCM empties InputE, which turns the trace off, and InputH, so that no old tag
    // remains. Unlike SM2's, the SM9 verification row has example writes, and choosing it replaces
    // a signature just made with the standard's.
    return {
        .name = u"国密SM",
        .intro = {u"使用了一个大数运算库，不是使用Openssl，对理解原理有益",
                  u"本工具源码不单独出售，算法问题欢迎交流；SM2的大数和曲线点运算用的是OpenSSL，SM3、SM4、SM9是自己写的"},
        .items = {
            {.name = u"SM2秘钥对生成", .alias = "sm2-keygen",
             .guidance = {u"SM是商密拼音，这个步骤是生成2个公钥和1个私钥",
                          u"本来想做成参数输入，发现参数太多，还是简单测试吧",
                          u"被边缘化的人做着边缘化的计算填充着荒诞的人生", u"私钥放入inputB, hex格式",
                          u"公钥x放入inputC, hex格式", u"公钥y放入inputD, hex格式",
                          u"随机数k放入inputF, hex格式, 给sm2签名和加密使用, 和私钥无关"},
             .run = calcSm2KeyPair,
             .fields = {out(Field::InputB, kSm2PrivateKey), out(Field::InputC, kSm2PublicKeyX),
                        out(Field::InputD, kSm2PublicKeyY), out(Field::InputF, kSm2Random)},
             .keywords = {u"key pair", u"public key", u"private key", u"gb/t 32918", u"国密", u"密钥对", u"公钥", u"私钥"},
             .fixedTexts = true},
            {.name = u"SM2签名", .alias = "sm2-sign",
             .guidance = {u"一般签名，发送者用私钥对信息摘要，之后把信息和摘要发出",
                          u"接收者用公钥对信息进行摘要计算，和收到的摘要比较，相同则证明验证成功",
                          u"公钥和私钥可以用上一步的生成值，或自己拷贝粘贴。", u"inputA放消息",
                          u"inputB私钥，inputC公钥x，inputD公钥y", u"inputE放User ID，inputF放随机数",
                          u"inputG放r, inputH放s"},
             .examples = {put(Field::InputA, kHexExample), put(Field::InputE, u"31323334353637380102030405060708")},
             .run = calcSm2Sign,
             .fields = {in(Field::InputA, kEvenMessage), in(Field::InputB, kSm2PrivateKey),
                        in(Field::InputC, kSm2PublicKeyX), in(Field::InputD, kSm2PublicKeyY),
                        in(Field::InputE, kSm2UserId), inOut(Field::InputF, kSm2Random),
                        out(Field::InputG, kSm2SignatureR), out(Field::InputH, kSm2SignatureS)},
             .keywords = {u"signature", u"gb/t 32918", u"国密", u"数字签名"},
             .fixedTexts = true},
            {.name = u"SM2验证签名", .alias = "sm2-verify",
             .guidance = {u"SM2验证签名步骤：", u"inputA放消息", u"inputC公钥x，inputD公钥y", u"inputE放User ID",
                          u"inputG放r, inputH放s"},
             .run = calcSm2Verify,
             .fields = {in(Field::InputA, kEvenMessage), in(Field::InputC, kSm2PublicKeyX),
                        in(Field::InputD, kSm2PublicKeyY), in(Field::InputE, kSm2UserId),
                        in(Field::InputF, kSm2UnusedRandom), in(Field::InputG, kSm2SignatureR),
                        in(Field::InputH, kSm2SignatureS)},
             .keywords = {u"signature", u"gb/t 32918", u"国密", u"验签"},
             .fixedTexts = true},
            {.name = u"SM2_Encrypt", .alias = "sm2-encrypt",
             .guidance = {u"SM2加密", u"inputA放消息", u"inputB私钥，inputC公钥x，inputD公钥y",
                          u"inputF放随机数k（生成秘钥对后和每次使用后自动换新，不是私钥）",
                          u"把加密后的消息，暂时放在G里面C1C3C2顺序，方便解密时拷贝到InputA，懒人一枚，人懒就要求代码勤快"},
             .examples = {put(Field::InputA, u"A1A2A3A4A5A6A7A80102030405060708")},
             .run = calcSm2Encrypt,
             .fields = {in(Field::InputA, kSm2PlainMessage), in(Field::InputB, kSm2PrivateKey),
                        in(Field::InputC, kSm2PublicKeyX), in(Field::InputD, kSm2PublicKeyY),
                        inOut(Field::InputF, kSm2Random), out(Field::InputG, kSm2Ciphertext)},
             .keywords = {u"public key encryption", u"gb/t 32918", u"国密", u"加密"},
             .fixedTexts = true},
            {.name = u"SM2_Decrypt", .alias = "sm2-decrypt",
             .guidance = {u"SM2解密", u"inputA放消息", u"inputB私钥，inputC公钥x，inputD公钥y", u"inputF放随机数"},
             .examples = {copyOf(Field::InputA, Field::InputG)},
             .run = calcSm2Decrypt,
             .fields = {in(Field::InputA, kSm2Ciphertext), in(Field::InputB, kSm2PrivateKey),
                        in(Field::InputF, kSm2DecryptRandom)},
             .keywords = {u"gb/t 32918", u"国密", u"解密"},
             .fixedTexts = true},
            {.name = u"SM2_key_agreement", .alias = "sm2-key-agreement",
             .guidance = {u"SM2密钥协商，GB/T 32918.3，每次算一方，两个窗口(或两台电脑拷贝hex)就能做完",
                          u"inputA放角色，1是发起方A，2是响应方B",
                          u"inputB放自己的私钥，inputC放对方公钥x||y，64 Bytes",
                          u"inputD放对方User ID，inputE放自己的User ID，1~8191 Bytes",
                          u"inputF放自己的随机数r，空着则由系统生成并留在inputF，同一方两次计算用同一个r",
                          u"inputG放对方发来的值，inputH放密钥长度，单位Bytes，默认16",
                          u"第1步A：inputG空着，StartCalc得到RA，发给B",
                          u"第2步B：inputG放RA，StartCalc得到K，把结果里的RB || SB发给A",
                          u"第3步A：inputG放RB || SB，核对SB，相同才给出K，把结果里的RA || SA发给B",
                          u"第4步B：inputG放RA || SA，核对SA，相同才给出K",
                          u"示例已填好A的第3步，直接StartCalc；B方的例子：inputA填2，inputD和inputE互换",
                          u"inputB填B私钥d4c848abf58580f6594bbd21438a0eef7adce623f3d393db166d4b4cb9cf60d8",
                          u"inputC填结果里的PA，inputG填结果里的RA",
                          u"inputF填B随机数7d2362fd1099263a835cbd708f8c5ed9754f3161a03081eaa039d08f94a3ec3c",
                          u"示例的随机数只能配示例的私钥，用自己的私钥时清空inputF"},
             .examples = {put(Field::InputA, u"1"), put(Field::InputB, kSm2ExampleDA), put(Field::InputC, kSm2ExamplePB),
                          put(Field::InputD, kSm2ExampleIdB), put(Field::InputE, kSm2ExampleIdA),
                          put(Field::InputF, kSm2ExampleRandomA), put(Field::InputG, kSm2ExampleRBSB),
                          put(Field::InputH, u"16")},
             .run = calcSm2KeyAgreement,
             .fields = {in(Field::InputA, kRole), in(Field::InputB, kSm2PrivateKey),
                        in(Field::InputC, kSm2PeerPublicKey), in(Field::InputD, kSm2PeerUserId),
                        in(Field::InputE, kSm2OwnUserId), inOut(Field::InputF, kSm2ExchangeRandom),
                        in(Field::InputG, kSm2PeerValue), in(Field::InputH, kSm2KeyLength)},
             .keywords = {u"key exchange", u"ecdh", u"gb/t 32918", u"国密", u"密钥交换", u"密钥协商"},
             .fixedTexts = true},
            {.name = u"SM3", .alias = "sm3", .guidance = {u"inputA放消息"}, .examples = {put(Field::InputA, kHexExample)},
             .run = calcSm3, .fields = {in(Field::InputA, kEvenMessage)},
             .keywords = {u"digest", u"hash", u"gb/t 32905", u"国密", u"摘要", u"杂凑", u"哈希"}, .fixedTexts = true},
            {.name = u"SM4", .alias = "sm4",
             .guidance = {u"sm4,key = 128 bits, 16 Bytes, block = 128 bits, 32轮, GB/T 32907-2016",
                          u"InputA输入hex数据,需要16字节的倍数，一次同时给出加密和解密结果",
                          u"InputE输入1时列出轮密钥rk0~rk31和第一个分组每轮的输出X4~X35，写法同标准附录A，方便找第一处算错的轮"},
             .examples = {put(Field::InputA, kSm4AnnexAKeyAndPlaintext), put(Field::InputB, kSm4AnnexAKeyAndPlaintext),
                          put(Field::InputC, u"1"), put(Field::InputD, u"FEDCBA98765432100123456789ABCDEF"),
                          put(Field::InputE, u"")},
             .run = calcSm4,
             .fields = {in(Field::InputA, kBlockData16), in(Field::InputB, kKey16), in(Field::InputC, kBlockMode),
                        in(Field::InputD, kIv16), in(Field::InputE, kTraceSwitch)},
             .keywords = {u"block cipher", u"sms4", u"gb/t 32907", u"国密", u"分组密码", u"加密", u"解密"}},
            {.name = u"SM4_CMAC", .alias = "sm4-cmac",
             .guidance = {u"SM4-CMAC，NIST SP 800-38B的CMAC用SM4分组，MAC 16字节",
                          u"InputE输入1时列出L、子密钥K1、K2和与之异或后的最后一块"},
             .examples = {put(Field::InputA, kRfc8998Plaintext), put(Field::InputB, kRfc8998Key),
                          put(Field::InputE, u"")},
             .run = calcSm4Cmac,
             .fields = {in(Field::InputA, kHexMessage), in(Field::InputB, kKey16), in(Field::InputE, kTraceSwitch)},
             .keywords = {u"国密", u"消息认证码"}},
            {.name = u"SM4_GCM", .alias = "sm4-gcm",
             .guidance = {u"SM4-GCM，NIST SP 800-38D，例子为RFC 8998附录A.1",
                          u"InputE输入1时列出H、J0、每块之后的GHASH值X1、X2...、S和T",
                          u"解密时InputH的tag不符则只提示，不给出明文"},
             .examples = {put(Field::InputA, kRfc8998Plaintext), put(Field::InputB, kRfc8998Key),
                          put(Field::InputC, u"1"), put(Field::InputD, kRfc8998Iv), put(Field::InputE, u""),
                          put(Field::InputF, kRfc8998Aad), put(Field::InputG, u"16"), put(Field::InputH, u"")},
             .run = calcSm4Gcm,
             .fields = {in(Field::InputA, kAeadData), in(Field::InputB, kKey16), in(Field::InputC, kEncryptOrDecrypt),
                        in(Field::InputD, kGcmIv), in(Field::InputE, kTraceSwitch), in(Field::InputF, kAad),
                        in(Field::InputG, kGcmTagLength), in(Field::InputH, kGcmTag)},
             .keywords = {u"aead", u"gmac", u"authenticated encryption", u"国密", u"认证加密"}},
            {.name = u"SM4_CCM", .alias = "sm4-ccm",
             .guidance = {u"SM4-CCM，NIST SP 800-38C，例子为RFC 8998附录A.2",
                          u"InputE输入1时列出B0、格式化后的AAD块A1...、CBC-MAC链Y0...和计数块Ctr0...",
                          u"解密时InputH的tag不符则只提示，不给出明文"},
             .examples = {put(Field::InputA, kRfc8998Plaintext), put(Field::InputB, kRfc8998Key),
                          put(Field::InputC, u"1"), put(Field::InputD, kRfc8998Iv), put(Field::InputE, u""),
                          put(Field::InputF, kRfc8998Aad), put(Field::InputG, u"16"), put(Field::InputH, u"")},
             .run = calcSm4Ccm,
             .fields = {in(Field::InputA, kAeadData), in(Field::InputB, kKey16), in(Field::InputC, kEncryptOrDecrypt),
                        in(Field::InputD, kCcmNonce), in(Field::InputE, kTraceSwitch), in(Field::InputF, kAad),
                        in(Field::InputG, kCcmTagLength), in(Field::InputH, kCcmTag)},
             .keywords = {u"aead", u"authenticated encryption", u"国密", u"认证加密"}},
            {.name = u"SM9", .alias = "sm9",
             .guidance = {u"SM9标识密码：用户的公钥就是他的标识(ID)，私钥由密钥中心用主私钥生成",
                          u"inputE放用户ID，hex格式，例如Alice = 416C696365",
                          u"输出主公钥Ppub-s、Ppub-e，以及该ID的签名私钥(hid 01)、密钥交换私钥(hid 02)、加密私钥(hid 03)",
                          u"G1点为x y，G2点为x1 x0 y1 y0，均不带04；例子为GB/T 38635.2附录A和C的主私钥"},
             .examples = {put(Field::InputB, kSm9AnnexAMasterKey), put(Field::InputC, kSm9AnnexCMasterKey),
                          put(Field::InputE, kSm9ExampleIdAlice)},
             .run = calcSm9KeyGen,
             .fields = {inOut(Field::InputB, kSm9SignMasterKey), inOut(Field::InputC, kSm9EncMasterKey),
                        in(Field::InputE, kSm9UserId)},
             .keywords = {u"identity-based", u"ibc", u"pairing", u"gb/t 38635", u"国密", u"标识密码"}},
            {.name = u"SM9签名", .alias = "sm9-sign",
             .guidance = {u"SM9签名，例子为GB/T 38635.2附录A，按StartCalc即得附录的h和S",
                          u"inputG放h, inputH放S (x y，不带04)"},
             .examples = {put(Field::InputA, kSm9AnnexAMessage), put(Field::InputB, kSm9AnnexADsA),
                          put(Field::InputC, kSm9AnnexAPpubS), put(Field::InputE, kSm9ExampleIdAlice),
                          put(Field::InputF, kSm9AnnexARandom)},
             .run = calcSm9Sign,
             .fields = {in(Field::InputA, kSm9Message), in(Field::InputB, kSm9SignKey),
                        in(Field::InputC, kSm9SignMasterPublicKey), in(Field::InputE, kSm9UserId),
                        inOut(Field::InputF, kSm9Random), out(Field::InputG, kSm9SignatureH),
                        out(Field::InputH, kSm9SignatureS)},
             .keywords = {u"identity-based", u"signature", u"gb/t 38635", u"国密", u"标识密码", u"数字签名"}},
            {.name = u"SM9验证签名", .alias = "sm9-verify",
             .guidance = {u"SM9验证签名步骤：", u"inputG放h, inputH放S"},
             .examples = {put(Field::InputA, kSm9AnnexAMessage), put(Field::InputC, kSm9AnnexAPpubS),
                          put(Field::InputE, kSm9ExampleIdAlice), put(Field::InputG, kSm9AnnexAH),
                          put(Field::InputH, kSm9AnnexAS)},
             .run = calcSm9Verify,
             .fields = {in(Field::InputA, kSm9Message), in(Field::InputC, kSm9SignMasterPublicKey),
                        in(Field::InputE, kSm9UserId), in(Field::InputG, kSm9SignatureH),
                        in(Field::InputH, kSm9SignatureS)},
             .keywords = {u"identity-based", u"signature", u"gb/t 38635", u"国密", u"标识密码", u"验签"}},
            {.name = u"SM9_Encrypt", .alias = "sm9-encrypt",
             .guidance = {u"SM9加密，例子为GB/T 38635.2附录D", u"密文按C1C3C2顺序放在G里面，C1为x y不带04"},
             .examples = {put(Field::InputA, kSm9AnnexDMessage), put(Field::InputC, kSm9AnnexDPpubE),
                          put(Field::InputD, u"1"), put(Field::InputE, kSm9ExampleIdBob),
                          put(Field::InputF, kSm9AnnexDRandom)},
             .run = calcSm9Encrypt,
             .fields = {in(Field::InputA, kSm9Message), in(Field::InputC, kSm9EncMasterPublicKey),
                        in(Field::InputD, kSm9Cipher), in(Field::InputE, kSm9RecipientId),
                        inOut(Field::InputF, kSm9Random), out(Field::InputG, kSm9Ciphertext)},
             .keywords = {u"identity-based", u"gb/t 38635", u"国密", u"标识密码", u"加密"}},
            {.name = u"SM9_Decrypt", .alias = "sm9-decrypt",
             .guidance = {u"SM9解密"},
             .examples = {put(Field::InputA, kSm9AnnexDCiphertext), put(Field::InputB, kSm9AnnexDDeB),
                          put(Field::InputD, u"1"), put(Field::InputE, kSm9ExampleIdBob)},
             .run = calcSm9Decrypt,
             .fields = {in(Field::InputA, kSm9Ciphertext), in(Field::InputB, kSm9EncKey), in(Field::InputD, kSm9Cipher),
                        in(Field::InputE, kSm9RecipientId)},
             .keywords = {u"identity-based", u"gb/t 38635", u"国密", u"标识密码", u"解密"}},
            {.name = u"SM9_key_exchange", .alias = "sm9-key-exchange",
             .guidance = {u"SM9密钥交换，每次计算一方，例子为GB/T 38635.2附录B的响应方B",
                          u"inputA放对方的R：A第一次空着只算RA，随机数留到A第二次算完才换；B放RA",
                          u"inputH放对方的确认值 (A放SB，B放SA)，可空；B空着时随机数留着，收到SA后再算一次核对；共享密钥16字节"},
             .examples = {put(Field::InputA, kSm9AnnexBRA), put(Field::InputB, kSm9AnnexBDeB),
                          put(Field::InputC, kSm9AnnexBPpubE), put(Field::InputD, u"2"),
                          put(Field::InputE, kSm9ExampleIdAlice), put(Field::InputF, kSm9AnnexBRandomB),
                          put(Field::InputG, kSm9ExampleIdBob), put(Field::InputH, kSm9AnnexBSA)},
             .run = calcSm9KeyExchange,
             .fields = {in(Field::InputA, kSm9PeerR), in(Field::InputB, kSm9ExchangeKey),
                        in(Field::InputC, kSm9EncMasterPublicKey), in(Field::InputD, kRole),
                        in(Field::InputE, kSm9IdA), inOut(Field::InputF, kSm9ExchangeRandom),
                        in(Field::InputG, kSm9IdB), in(Field::InputH, kSm9PeerConfirmation)},
             .keywords = {u"identity-based", u"key agreement", u"gb/t 38635", u"国密", u"标识密码", u"密钥协商"}},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
