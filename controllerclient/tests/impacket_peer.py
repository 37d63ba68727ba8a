#!/usr/bin/python3
"""Independent peer: the controller interface marshalled by impacket.

  impacket_peer.py TABLE bytes        request stub of every procedure, with fixed arguments
  impacket_peer.py TABLE call PORT    bind over ncacn_ip_tcp and read the controller
"""
import re
import struct
import sys

from impacket.dcerpc.v5 import transport
from impacket.dcerpc.v5.ndr import NDRCALL, NDRSTRUCT, NDRUniConformantArray
from impacket.uuid import uuidtup_to_bin

IFACE = uuidtup_to_bin(('5fc39280-4f9a-11d1-ad4f-08002be729d4', '1.0'))


class ShortArray(NDRUniConformantArray):
    item = '<H'


class LongArray(NDRUniConformantArray):
    item = '<l'


class ByteArray(NDRUniConformantArray):
    item = '<B'


class T2(NDRSTRUCT):
    structure = (('a', '<l'), ('b', '<l'))


class T3(NDRSTRUCT):
    structure = (('a', '<l'), ('b', '<l'), ('c', '<l'))


class T2Array(NDRUniConformantArray):
    item = T2


class T3Array(NDRUniConformantArray):
    item = T3


def read_table(path):
    procs = {}
    for line in open(path):
        m = re.match(r'VRT_PROC\((\d+), (\w+), "(.*)"\)', line)
        if m:
            params = []
            if m.group(3):
                for p in m.group(3).split(', '):
                    _, kind = p.split(' ')
                    d = 'io' if kind.startswith('io') else 'o' if kind.startswith('o') else 'i'
                    kind = kind[len(d):] if d != 'i' else kind
                    base = re.match(r'(CTX|T2|T3|L|S|A|B)(\[.*\])?', kind)
                    params.append((d, base.group(1), bool(base.group(2))))
            procs[int(m.group(1))] = (m.group(2), params)
    return procs


def field_type(kind, array):
    if kind == 'L':
        return '<l'
    if kind == 'T2':
        return T2Array if array else T2
    if kind == 'T3':
        return T3Array if array else T3
    return {'S': ShortArray, 'A': LongArray, 'B': ByteArray}[kind]


def fields(params, directions):
    out = ()
    for i, (d, k, a) in enumerate(params):
        if d not in directions:
            continue
        if k == 'CTX':  # a context handle is 20 bytes aligned to 4: five unsigned longs
            out += tuple(('p%d_%d' % (i + 1, j), '<L') for j in range(5))
        else:
            out += (('p%d' % (i + 1), field_type(k, a)),)
    return out


def call_classes(opnum, params):
    req = fields(params, ('i', 'io'))
    resp = fields(params, ('o', 'io'))
    resp += (('ErrorCode', '<l'),)
    Req = type('Req%d' % opnum, (NDRCALL,), {'opnum': opnum, 'structure': req})
    Resp = type('Resp%d' % opnum, (NDRCALL,), {'structure': resp})
    return Req, Resp


def fixed_request(opnum, params):
    """Every long is 2, so every array has 2 (or 2*2) elements numbered from 1."""
    Req, _ = call_classes(opnum, params)
    r = Req()
    for i, (d, k, a) in enumerate(params):
        if d == 'o':
            continue
        name = 'p%d' % (i + 1)
        if k == 'L':
            r[name] = 2
        elif k == 'CTX':
            for j, word in enumerate(struct.unpack('<5L', bytes(4) + bytes(range(0x11, 0x21)))):
                r['%s_%d' % (name, j)] = word
        else:
            notation = procs_text[opnum]
            size = re.search(r'\b%s \w+\[(p\d+(\*p\d+)?)\]' % name, notation).group(1)
            n = 4 if '*' in size else 2
            r[name] = list(range(1, n + 1))
    return r


def text(s):
    return [ord(c) for c in s] + [0]


def run_call(procs, port):
    rpc = transport.DCERPCTransportFactory('ncacn_ip_tcp:127.0.0.1[%d]' % port).get_dce_rpc()
    rpc.connect()
    rpc.bind(IFACE)

    def call(opnum, **args):
        Req, Resp = call_classes(opnum, procs[opnum][1])
        r = Req()
        for k, v in args.items():
            r[k] = v
        rpc.call(opnum, r)
        answer = Resp(rpc.recv())
        return answer

    def s(t):
        return {'len': len(t) + 1, 'arr': text(t)}

    computer, client, protseq, endpoint, version = 'PEER', 'Peer', 'ncacn_ip_tcp', str(port), '999.1.2006.081'
    a = call(0, p1=1, p2=len(computer) + 1, p3=text(computer), p4=len(client) + 1, p5=text(client),
             p6=len(protseq) + 1, p7=text(protseq), p8=len(endpoint) + 1, p9=text(endpoint), p10=421,
             p11=len(version) + 1, p12=text(version))
    conn = a['p1']
    print('connect', a['ErrorCode'])
    a = call(5, p1=conn, p2=20403, p3=128)
    print('version', ''.join(chr(u) for u in a['p4'] if u).rstrip('\0'))
    user, password = 'operator', 'secret'
    a = call(2, p1=conn, p3=1, p4=len(user) + 1, p5=text(user), p6=len(password) + 1, p7=text(password))
    session = a['p3']
    print('login', a['ErrorCode'])
    a = call(33, p1=session, p2=0, p3=-1)
    print('feeds', a['ErrorCode'], a['p4'])
    # Feed 1: two integers and one text.
    a = call(31, p1=session, p2=0, p3=1, p4=1, p5=1, p6=3, p7=[1, 11200, 11201], p8=2, p9=[1, 21206], p10=1)
    units = a['p11']
    t5, t1, t2, t3, t4 = a['p12'], a['p13'], a['p14'], a['p15'], a['p16']
    a = call(51, p1=session, p2=t1, p3=t2, p4=t3, p5=t4, p6=t5, p7=1, p8=2, p9=1, p10=units, p11=2, p12=1)
    name = ''.join(chr(u) for u in a['p17'][:a['p13'][0] - 1])
    print('feed', a['ErrorCode'], list(a['p16']), list(a['p14']), list(a['p15']), name)
    # The jobs: one integer and one text per row, all rows in one fetch.
    a = call(16, p1=session, p2=0, p3=1, p4=[1000], p5=1, p6=[21000])
    rows, units = a['p7'], a['p8']
    t5, t1, t2, t3, t4 = a['p9'], a['p10'], a['p11'], a['p12'], a['p13']
    print('jobs', a['ErrorCode'], rows)
    a = call(51, p1=session, p2=t1, p3=t2, p4=t3, p5=t4, p6=t5, p7=rows, p8=1, p9=1, p10=units, p11=rows, p12=rows)
    offset = 0
    for r in range(rows):
        number = a['p16'][r] if a['p14'][r] == 0 else '-'
        name = '-'
        if a['p15'][r] == 0:
            length = a['p13'][r]
            name = ''.join(chr(u) for u in a['p17'][offset:offset + length - 1])
            offset += length
        print('job', number, name)
    a = call(3, p1=session)
    print('logout', a['ErrorCode'])
    rpc.disconnect()


if __name__ == '__main__':
    table = sys.argv[1]
    procs_text = {}
    for line in open(table):
        m = re.match(r'VRT_PROC\((\d+), (\w+), "(.*)"\)', line)
        if m:
            procs_text[int(m.group(1))] = m.group(3)
    procs = read_table(table)
    if sys.argv[2] == 'bytes':
        for opnum in sorted(procs):
            print(opnum, fixed_request(opnum, procs[opnum][1]).getData().hex())
    else:
        run_call(procs, int(sys.argv[3]))
