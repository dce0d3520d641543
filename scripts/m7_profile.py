#!/usr/bin/env python3
"""Where a profile image's instructions go, from QEMU's log of the translated blocks
(in_asm) and of every block it ran (exec, with chaining off so each run is logged).

Usage: m7_profile.py IMAGE.elf QEMU.log [TOP]
Counts the instructions run between the image's two calls of ProfileMark, per block of
the image's engine case, by the innermost function the compiler inlined each one from,
and by module (a DSP kit class, the stepped modulator, the slicer, or a firmware stage).
A translated block that an interrupt cut short still counts whole, so the total can
lie a little above the benchmark's."""
import bisect
import collections
import re
import subprocess
import sys

COUNTED_BLOCKS = 100  # as profile_m7.cpp runs between its marks


def symbols(elf):
    listing = subprocess.run(['arm-none-eabi-nm', '-C', '--defined-only', '-n', elf],
                             capture_output=True, text=True, check=True).stdout
    table = []
    for line in listing.splitlines():
        parts = line.split(' ', 2)
        if len(parts) == 3 and parts[1] in 'tTwW':
            table.append((int(parts[0], 16) & ~1, parts[2]))
    return table


def executed_instructions(log, mark):
    """Instruction address -> how often it ran between the marks."""
    block_instructions = {}
    current = None
    counting = False
    counts = collections.Counter()
    with open(log, errors='replace') as lines:
        for line in lines:
            if line.startswith('IN:'):
                current = None
                continue
            address = re.match(r'0x([0-9a-f]{8}):', line)
            if address:
                pc = int(address.group(1), 16)
                if current is None:
                    current = pc
                    block_instructions[pc] = []
                block_instructions[current].append(pc)
                continue
            if line.startswith('Trace'):
                current = None
                pc = int(re.search(r'\[[0-9a-f]+/([0-9a-f]+)/', line).group(1), 16)
                if pc == mark:
                    counting = not counting
                elif counting:
                    counts.update(block_instructions.get(pc, []))
    return counts


def inline_chains(elf, addresses):
    """Instruction address -> function names, innermost inlined one first."""
    output = subprocess.run(['arm-none-eabi-addr2line', '-f', '-i', '-C', '-a', '-e', elf] +
                            ['%x' % a for a in addresses],
                            capture_output=True, text=True, check=True).stdout.splitlines()
    chains = {}
    current = None
    for line in output:
        if line.startswith('0x'):
            current = int(line, 16)
            chains[current] = []
        elif not line.startswith('/') and not line.startswith('??:'):
            chains[current].append(line.split('(')[0])
    return chains


MODULE = re.compile(r'(daisysp::\w+(?:<[^>]*>)?|SM|Slicer<\w+>|UtilModFactor|UtilExp2)')
HELPERS = ('daisysp::Clamp', 'daisysp::Settle', 'daisysp::portable', 'std::')


def module_of(chain):
    for name in chain:
        match = MODULE.match(name)
        if match and not name.startswith(HELPERS):
            return match.group(1)
    for name in chain:
        if name.startswith(('Stage', 'Advance', 'Route')):
            return 'firmware: ' + name
    return 'firmware: ' + (chain[-1] if chain else '?')


def main():
    elf, log = sys.argv[1], sys.argv[2]
    top = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    table = symbols(elf)
    mark = next(address for address, name in table if name == 'ProfileMark')
    counts = executed_instructions(log, mark)
    chains = inline_chains(elf, sorted(counts))
    by_function = collections.Counter()
    by_module = collections.Counter()
    for address, count in counts.items():
        chain = chains.get(address) or ['?']
        by_function[chain[0]] += count
        by_module[module_of(chain)] += count
    print('instructions per block: %.0f' % (sum(counts.values()) / COUNTED_BLOCKS))
    for title, counter in (('by module', by_module), ('by function (innermost inlined)', by_function)):
        print('\n%s:' % title)
        for name, count in counter.most_common(top):
            print('  %8.0f  %s' % (count / COUNTED_BLOCKS, name))


if __name__ == '__main__':
    main()
