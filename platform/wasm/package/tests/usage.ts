// A typed use of the package, which tsc --noEmit checks against its
// declarations as installed: each call as a user writes it, and the
// misuses the types must refuse, each marked as an expected error.
import {
  codePages, decode, decodeToBytes, decoder, encode, encodeWithReport, encoder, guess, guessReadLimit, ready,
  type Encid, type Guess, type Report,
} from 'varuroru';

export async function use(file: Uint8Array): Promise<string> {
  await ready();
  const bytes: Uint8Array = encode('Žluťoučký kůň', '852');
  const { bytes: same, report }: { bytes: Uint8Array; report: Report } = encodeWithReport(file, 'kam');
  const first: { codePoint: number; escape: string; count: number } | undefined = report.lacks[0];
  const count: number = report.notUtf8 + (first ? first.count : 0) + same.length;
  const text: string = decode(bytes, '852');
  const utf8: Uint8Array = decodeToBytes(bytes, '852');
  const answer: Guess = guess(file.subarray(0, guessReadLimit), { complete: file.length <= guessReadLimit });
  const kind: 'empty' | 'ascii' | 'utf8' | 'codePage' | 'unknown' | 'foreign' = answer.kind;
  const best: Encid[] = answer.groups[0].pages;
  const sure: number = answer.groups[0].confidence;
  const flags: boolean = answer.lowConfidence || answer.binary || answer.partial;
  const pages: Encid[] = codePages().map((page) => page.encid);
  const points: number[] = codePages()[0].codePoints;
  const descriptions: string[] = codePages().map((page) => page.description);
  const forward: TransformStream<Uint8Array | string, Uint8Array> = encoder(best[0]);
  const reverse: TransformStream<Uint8Array, Uint8Array> = decoder('866');
  const source = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(file);
      controller.close();
    },
  });
  await source.pipeThrough(reverse).pipeTo(new WritableStream<Uint8Array>());
  void forward;
  return `${text}${utf8.length}${kind}${sure}${flags}${pages}${points}${descriptions}${count}${answer.word}`;
}

export function misuse(file: Uint8Array): void {
  // @ts-expect-error: an encid the registry lacks
  encode('text', 'cp852');
  // @ts-expect-error: a number is no input
  encode(42, '852');
  // @ts-expect-error: decode takes bytes, not a string
  decode('text', '852');
  // @ts-expect-error: no option of that name
  guess(file, { whole: true });
  // @ts-expect-error: a decoder takes bytes only
  const writer: WritableStreamDefaultWriter<string> = decoder('852').writable.getWriter();
  void writer;
  // @ts-expect-error: the guess's kinds are these six
  const kind: 'cp' = guess(file).kind;
  void kind;
}
