"""Turns the results into the Markdown table and the PNG bar chart of ratios."""
import os

NONE = "—"


def _fastest_peer(results, corpus):
    times = [r.median for r in results if r.corpus is corpus and r.ok and not r.tool.ours]
    return min(times) if times else None


def _rows(results):
    for r in results:
        if not r.ok:
            yield r, None
            continue
        best = _fastest_peer(results, r.corpus)
        yield r, (r.median / best if best else None)


def table(results):
    lines = ["| corpus | tool | median s | MB/s | ratio to fastest peer | peak RSS MiB |",
             "|---|---|---:|---:|---:|---:|"]
    for r, ratio in _rows(results):
        name = f"**{r.tool.name}**" if r.tool.ours else r.tool.name
        if not r.ok:
            lines.append(f"| {r.corpus.label} | {name} | {NONE} | {NONE} | {NONE} | {NONE} |")
            continue
        mbps = f"{r.corpus.bytes / 1e6 / r.median:,.0f}" if r.corpus.bytes else "n/a"
        ratio_text = f"{ratio:.2f}" if ratio is not None else NONE
        lines.append(f"| {r.corpus.label} | {name} | {r.median:.3f} | {mbps} | {ratio_text} | "
                     f"{r.peak_rss_kib / 1024:.1f} |")
    return "\n".join(lines) + "\n"


def left_out(results):
    """Why each "—" is there."""
    return "".join(f"- {r.corpus.name} / {r.tool.name}: {r.why}\n" for r in results if not r.ok)


def chart(results, path, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    corpora = list(dict.fromkeys(r.corpus.name for r in results))
    tools = list(dict.fromkeys(r.tool.name for r in results))
    ratios = {(r.corpus.name, r.tool.name): ratio for r, ratio in _rows(results) if ratio is not None}
    width = 0.8 / max(1, len(tools))

    fig, ax = plt.subplots(figsize=(max(8, 1.4 * len(corpora)), 4.8))
    for i, tool in enumerate(tools):
        xs = [c + (i - (len(tools) - 1) / 2) * width for c in range(len(corpora))]
        ys = [ratios.get((c, tool), float("nan")) for c in corpora]  # no bar where left out
        ax.bar(xs, ys, width, label=tool)
    ax.axhline(1.0, color="black", linewidth=0.8, linestyle="--")
    if ratios and max(ratios.values()) > 5:
        ax.set_yscale("log")
        ax.set_ylim(bottom=min(0.5, 0.8 * min(ratios.values())))  # bars near 1 stay visible
    ax.set_xticks(range(len(corpora)), corpora)
    ax.set_ylabel("time / fastest peer (lower is better)")
    ax.set_xlabel("no bar: the tool was left out of that corpus (see the table)", fontsize="small")
    ax.set_title(title)
    ax.legend(fontsize="small", ncols=min(len(tools), 6))
    fig.tight_layout()
    fig.savefig(path, dpi=120)
    plt.close(fig)


def write(results, out_dir, header):
    os.makedirs(out_dir, exist_ok=True)
    text = header + "\n" + table(results)
    missing = left_out(results)
    if missing:
        text += "\nLeft out (—):\n\n" + missing
    with open(os.path.join(out_dir, "results.md"), "w") as f:
        f.write(text)
    chart(results, os.path.join(out_dir, "ratios.png"), "Time relative to the fastest peer, zipread excluded from the peers")
    return text
